/*
 * Folds a search text and splits it at whitespace. With two or more words each word is a needle;
 * otherwise the whole folded text is the only needle. narrows tells whether an earlier query's
 * matches include every match of this one.
 */
#include "library/searchquery.h"

#include "model/textorder.h"

namespace lyrio {

namespace {

QStringList wordsOf(const QString& text)
{
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || text.at(i).isSpace();
        if (space && start >= 0) {
            words.append(text.sliced(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return words;
}

} // namespace

SearchQuery::SearchQuery(const QString& text)
    : m_whole(foldForSearch(text))
{
    QStringList words = wordsOf(m_whole);
    if (words.size() >= 2)
        m_words = std::move(words);
    m_needles = m_words.isEmpty() ? QStringList { m_whole } : m_words;
}

bool SearchQuery::narrows(const SearchQuery& earlier) const
{
    if (earlier.isEmpty() || !m_whole.contains(earlier.m_whole))
        return false;
    // A one-needle earlier query qualifies only when its text is a single word with no spaces.
    // Otherwise it searched for spaced text that this query may not contain as one needle.
    return !earlier.m_words.isEmpty() || wordsOf(earlier.m_whole).value(0) == earlier.m_whole;
}

} // namespace lyrio
