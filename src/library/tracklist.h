#pragma once

#include "model/track.h"

#include <QList>

#include <iterator>

namespace lyrio {

// A read-only list of tracks picked from a library by position. Listings of
// 100,000 tracks are rebuilt on every search keystroke; picking positions
// costs a few integer copies where copying the tracks would touch every
// track's shared data. Copies are cheap (both lists are implicitly shared).
class TrackList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Track;
        using difference_type = qsizetype;
        using pointer = const Track*;
        using reference = const Track&;

        const_iterator() = default;
        const_iterator(const TrackList* list, qsizetype i) : m_list(list), m_i(i) {}
        reference operator*() const { return m_list->at(m_i); }
        pointer operator->() const { return &m_list->at(m_i); }
        reference operator[](difference_type n) const { return m_list->at(m_i + n); }
        const_iterator& operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { auto old = *this; ++m_i; return old; }
        const_iterator& operator--() { --m_i; return *this; }
        const_iterator operator--(int) { auto old = *this; --m_i; return old; }
        const_iterator& operator+=(difference_type n) { m_i += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_i -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_i - b.m_i; }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_i == b.m_i; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_i <=> b.m_i; }

    private:
        const TrackList* m_list = nullptr;
        qsizetype m_i = 0;
    };
    using iterator = const_iterator;
    using value_type = Track;

    TrackList() = default;
    // The tracks of `library` at `positions`, in that order.
    TrackList(QList<Track> library, QList<int> positions)
        : m_library(std::move(library)), m_positions(std::move(positions))
    {
    }

    [[nodiscard]] qsizetype size() const { return m_positions.size(); }
    [[nodiscard]] bool isEmpty() const { return m_positions.isEmpty(); }
    [[nodiscard]] const Track& at(qsizetype i) const { return m_library.at(m_positions.at(i)); }
    [[nodiscard]] const Track& operator[](qsizetype i) const { return at(i); }
    [[nodiscard]] const Track& first() const { return at(0); }
    [[nodiscard]] const Track& last() const { return at(size() - 1); }
    [[nodiscard]] const_iterator begin() const { return {this, 0}; }
    [[nodiscard]] const_iterator end() const { return {this, size()}; }

    // The tracks as a list of their own, for callers that keep them.
    [[nodiscard]] QList<Track> toList() const { return QList<Track>(begin(), end()); }

private:
    QList<Track> m_library;
    QList<int> m_positions;
};

} // namespace lyrio
