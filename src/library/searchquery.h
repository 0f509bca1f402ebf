#pragma once

#include <QString>
#include <QStringList>

namespace lyrio {

// A search text as the listings match it, folded for the containment test.
// A track matches when one of its fields contains the whole text; a text of
// several words (split on white space) also matches a track when each word
// is found in some field, in any order. A text of one word keeps its white
// space: "blue " matches "Blue Train" but not "Kind of Blue".
class SearchQuery {
public:
    explicit SearchQuery(const QString& text = {});

    [[nodiscard]] const QString& whole() const { return m_whole; }
    // The folded words when there are at least two; empty otherwise.
    [[nodiscard]] const QStringList& words() const { return m_words; }
    // What to look for in a track's folded text: every one of these must be
    // found. Each word of a query of several words (the whole text is in one
    // field only if each word is), else the whole text.
    [[nodiscard]] const QStringList& needles() const { return m_needles; }
    [[nodiscard]] bool isEmpty() const { return m_whole.isEmpty(); }

    // Whether every track this query matches is one `earlier` matched, so
    // that the search can start from the earlier matches: this query extends
    // the earlier text, unless that was one word with white space around it
    // (its matches need the white space; this query's words do not).
    [[nodiscard]] bool narrows(const SearchQuery& earlier) const;

private:
    QString m_whole;
    QStringList m_words;
    QStringList m_needles;
};

} // namespace lyrio
