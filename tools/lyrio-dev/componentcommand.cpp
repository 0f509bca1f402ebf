// lyrio-dev component TEXT
// Prints the folder or file name the managed folder makes of TEXT: "AC∕DC".
#include "arguments.h"
#include "devjson.h"

#include "media/mediastore.h"

namespace lyrio::dev {

int componentCommand(Arguments& arguments)
{
    const QString text = arguments.next();
    if (!arguments.atEnd())
        throw CommandError(QStringLiteral("component takes one TEXT (quote it)"));
    print(MediaStore::component(text));
    return 0;
}

} // namespace lyrio::dev
