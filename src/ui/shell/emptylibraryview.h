#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace lyrio {

// Shown while the library holds no track: a cover placeholder, the
// invitation to drop music, and "Add Music…".
class EmptyLibraryView : public QWidget {
    Q_OBJECT

public:
    explicit EmptyLibraryView(std::function<void()> chooseFiles, QWidget* parent = nullptr);
};

// Shown while the search matches nothing, with "Clear Search".
class NoMatchView : public QWidget {
    Q_OBJECT

public:
    explicit NoMatchView(std::function<void()> clearSearch, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSymbol();

    QLabel* m_symbol;
};

} // namespace lyrio
