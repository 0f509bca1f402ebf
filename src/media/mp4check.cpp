#include "media/mp4check.h"

#include <taglib/mp4file.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

namespace lyrio {

namespace {

using TagLib::ByteVector;

// One box of the file: where it starts, where its contents start, where it
// ends.
struct Box {
    long offset = 0;
    long contents = 0;
    long end = 0;
    ByteVector type;
};

// The boxes that lie one after another from `from` to `to` (a file's top
// level, or a box's contents); they stop at the first that does not fit.
std::vector<Box> boxesIn(TagLib::MP4::File& file, long from, long to)
{
    std::vector<Box> boxes;
    while (from + 8 <= to) {
        file.seek(from);
        const ByteVector header = file.readBlock(16);
        if (header.size() < 8)
            break;
        Box box { from, from + 8, 0, header.mid(4, 4) };
        uint64_t size = header.toUInt(0U, true);
        if (size == 1) {
            if (header.size() < 16)
                break;
            size = uint64_t(header.toLongLong(8U, true));
            box.contents = from + 16;
        } else if (size == 0) {
            size = uint64_t(to - from);
        }
        if (size < uint64_t(box.contents - from) || size > uint64_t(to - from))
            break;
        box.end = from + long(size);
        boxes.push_back(box);
        from = box.end;
    }
    return boxes;
}

// The first box of a type in a run of boxes.
std::optional<Box> find(const std::vector<Box>& boxes, const char* type)
{
    for (const Box& box : boxes) {
        if (box.type == type)
            return box;
    }
    return std::nullopt;
}

// The first box along a path of types below a box.
std::optional<Box> find(TagLib::MP4::File& file, const Box& parent, std::initializer_list<const char*> path)
{
    std::optional<Box> box = parent;
    for (const char* type : path) {
        box = find(boxesIn(file, box->contents, box->end), type);
        if (!box)
            break;
    }
    return box;
}

// Larger tables than an hour of any audio codec needs are not read into
// memory; such a track is not one to play.
constexpr long tableLimit = 16 * 1024 * 1024;
// Sample sizes a demuxer takes: it keeps them in signed 32-bit numbers.
constexpr uint64_t largestSample = std::numeric_limits<int32_t>::max();

// The contents of a full box (after its version and flags); empty when the
// box is missing, too large or cannot be read whole.
ByteVector fullBoxContents(TagLib::MP4::File& file, const std::optional<Box>& box)
{
    if (!box || box->end - box->contents < 4 || box->end - box->contents > tableLimit)
        return {};
    file.seek(box->contents + 4);
    const auto size = static_cast<unsigned long>(box->end - box->contents - 4);
    const ByteVector contents = file.readBlock(size);
    return contents.size() == size ? contents : ByteVector();
}

uint32_t word(const ByteVector& bytes, unsigned int offset)
{
    return offset + 4 <= bytes.size() ? bytes.toUInt(offset, true) : 0;
}

// The sizes of a track's samples, from either of the two size boxes.
class SampleSizes {
public:
    SampleSizes(TagLib::MP4::File& file, const std::vector<Box>& table)
    {
        if (const std::optional<Box> compact = find(table, "stz2")) {
            m_bytes = fullBoxContents(file, compact);
            m_fieldBits = m_bytes.size() >= 8 ? uint8_t(m_bytes[3]) : 0;
            if (m_fieldBits != 4 && m_fieldBits != 8 && m_fieldBits != 16)
                return;
            m_count = word(m_bytes, 4);
            m_valid = (uint64_t(m_count) * m_fieldBits + 7) / 8 <= m_bytes.size() - 8;
            return;
        }
        m_bytes = fullBoxContents(file, find(table, "stsz"));
        if (m_bytes.size() < 8)
            return;
        m_fixed = word(m_bytes, 0);
        m_count = word(m_bytes, 4);
        m_valid = m_fixed != 0 || uint64_t(m_count) * 4 <= m_bytes.size() - 8;
    }

    [[nodiscard]] bool isValid() const { return m_valid; }
    [[nodiscard]] uint32_t count() const { return m_count; }
    [[nodiscard]] uint64_t at(uint32_t index) const
    {
        if (m_fieldBits == 0)
            return m_fixed != 0 ? m_fixed : word(m_bytes, 8 + index * 4);
        if (m_fieldBits == 16)
            return (uint32_t(uint8_t(m_bytes[8 + index * 2])) << 8) | uint8_t(m_bytes[8 + index * 2 + 1]);
        if (m_fieldBits == 8)
            return uint8_t(m_bytes[8 + index]);
        const uint8_t pair = uint8_t(m_bytes[8 + index / 2]);
        return index % 2 == 0 ? pair >> 4 : pair & 0x0F;
    }

private:
    ByteVector m_bytes;
    uint32_t m_fixed = 0;
    uint32_t m_count = 0;
    int m_fieldBits = 0;
    bool m_valid = false;
};

// The file offsets of a track's chunks, from either of the two offset boxes.
std::vector<uint64_t> chunkOffsets(TagLib::MP4::File& file, const std::vector<Box>& table)
{
    const bool wide = find(table, "co64").has_value();
    const ByteVector bytes = fullBoxContents(file, find(table, wide ? "co64" : "stco"));
    const uint32_t count = word(bytes, 0);
    const unsigned int entrySize = wide ? 8 : 4;
    if (bytes.size() < 4 || uint64_t(count) * entrySize > bytes.size() - 4)
        return {};
    std::vector<uint64_t> offsets;
    offsets.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned int at = 4 + i * entrySize;
        offsets.push_back(wide ? uint64_t(bytes.toLongLong(at, true)) : bytes.toUInt(at, true));
    }
    return offsets;
}

// The sample table of the first sound track.
std::optional<Box> soundSampleTable(TagLib::MP4::File& file, const Box& movie)
{
    for (const Box& track : boxesIn(file, movie.contents, movie.end)) {
        if (track.type != "trak")
            continue;
        const ByteVector handler = fullBoxContents(file, find(file, track, { "mdia", "hdlr" }));
        if (handler.size() >= 8 && handler.mid(4, 4) == "soun")
            return find(file, track, { "mdia", "minf", "stbl" });
    }
    return std::nullopt;
}

} // namespace

bool mp4SamplesArePresent(TagLib::MP4::File& file)
{
    const std::optional<Box> movie = find(boxesIn(file, 0, file.length()), "moov");
    const std::optional<Box> tableBox = movie ? soundSampleTable(file, *movie) : std::nullopt;
    if (!tableBox)
        return false;
    const std::vector<Box> table = boxesIn(file, tableBox->contents, tableBox->end);
    const SampleSizes sizes(file, table);
    if (!sizes.isValid())
        return false;
    if (sizes.count() == 0)
        return find(file, *movie, { "mvex" }).has_value();

    const std::vector<uint64_t> offsets = chunkOffsets(file, table);
    const ByteVector runs = fullBoxContents(file, find(table, "stsc"));
    const uint32_t runCount = word(runs, 0);
    if (offsets.empty() || runCount == 0 || uint64_t(runCount) * 12 > runs.size() - 4)
        return false;

    // Each run of the sample-to-chunk table gives the sample count of the
    // chunks from its first one (counted from 1) to the next run's first.
    const auto length = uint64_t(file.length());
    uint32_t sample = 0;
    uint32_t run = 0;
    for (uint32_t chunk = 0; chunk < offsets.size() && sample < sizes.count(); ++chunk) {
        while (run + 1 < runCount && word(runs, 4 + (run + 1) * 12) <= chunk + 1)
            ++run;
        const uint32_t perChunk = word(runs, 4 + run * 12 + 4);
        uint64_t bytes = 0;
        for (uint32_t i = 0; i < perChunk && sample < sizes.count(); ++i, ++sample) {
            const uint64_t size = sizes.at(sample);
            if (size > largestSample)
                return false;
            bytes += size;
        }
        if (offsets[chunk] > length || bytes > length - offsets[chunk])
            return false;
    }
    return sample > 0;
}

} // namespace lyrio
