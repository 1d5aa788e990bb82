/*
 * Reads a BIFF8 stream record by record, and reads numbers and strings through a record and the
 * CONTINUE records right behind it. RecordWalk hands out records whose bodies lie wholly inside
 * the stream. A ContinuedReader built on one of them steps into each following CONTINUE body as
 * its reads cross a record's end, and each read returns false rather than pass the stream's end.
 * loneString tries both string layouts on separate readers.
 */
#include "exchange/BiffStream.h"

#include "exchange/ByteIo.h"

#include <QtEndian>
#include <algorithm>

namespace exchange::biff8 {

using namespace exchange::bytes;

// A negative start reads from 0; a start past the end gives no records and no damage.
RecordWalk::RecordWalk(const QByteArray& stream, qsizetype from)
    : data_(reinterpret_cast<const unsigned char*>(stream.constData())), size_(stream.size()),
      pos_(std::clamp<qsizetype>(from, 0, stream.size()))
{
}

bool RecordWalk::next(Record* record)
{
    if (size_ - pos_ < 4) {
        // One to three stray bytes after the last record count as damage; ending exactly on a
        // record boundary does not.
        damaged_ = damaged_ || pos_ != size_;
        return false;
    }
    const unsigned length = get16(data_ + pos_ + 2);
    // Remaining bytes less the header can't go negative after the check above. pos_ is not moved
    // on failure, so each later call fails the same way.
    if (size_ - pos_ - 4 < length) {
        damaged_ = true;
        return false;
    }
    record->type = get16(data_ + pos_);
    record->body = data_ + pos_ + 4;
    record->length = length;
    record->offset = pos_;
    pos_ += 4 + length;
    return true;
}

ContinuedReader::ContinuedReader(const QByteArray& stream, const Record& record, unsigned from,
                                 Continuation continuation)
    : continuation_(continuation), data_(reinterpret_cast<const unsigned char*>(stream.constData())),
      size_(stream.size()), pos_(record.body + std::min(from, record.length)), end_(record.body + record.length)
{
}

bool ContinuedReader::nextSegment()
{
    // A CONTINUE record right behind the current one, wholly in the stream.
    const qsizetype at = end_ - data_;
    // A CONTINUE cut short by the stream's end is not marked as damage here; the chain just ends,
    // and the read that needed it returns false.
    if (size_ - at < 4 || get16(end_) != kContinueRecord)
        return false;
    const unsigned length = get16(end_ + 2);
    if (size_ - at - 4 < length)
        return false;
    pos_ = end_ + 4;
    end_ = pos_ + length;
    return true;
}

bool ContinuedReader::atEnd()
{
    // Loops so that empty CONTINUE records are stepped over.
    while (pos_ == end_)
        if (!nextSegment())
            return true;
    return false;
}

bool ContinuedReader::u8(unsigned* value)
{
    if (atEnd())
        return false;
    *value = *pos_++;
    return true;
}

bool ContinuedReader::u16(unsigned* value)
{
    unsigned lo = 0, hi = 0;
    // Built from single bytes, so a value split over a record's end is still read; bytes 0x34 0x12
    // give 0x1234.
    if (!u8(&lo) || !u8(&hi))
        return false;
    *value = lo | (hi << 8);
    return true;
}

bool ContinuedReader::u32(quint32* value)
{
    unsigned lo = 0, hi = 0;
    if (!u16(&lo) || !u16(&hi))
        return false;
    *value = lo | (static_cast<quint32>(hi) << 16);
    return true;
}

bool ContinuedReader::skip(qint64 bytes)
{
    while (bytes > 0) {
        if (atEnd())
            return false;
        const qint64 n = std::min<qint64>(bytes, end_ - pos_);
        pos_ += n;
        bytes -= n;
    }
    return true;
}

bool ContinuedReader::characters(unsigned count, bool wide, QString* out)
{
    out->clear();
    out->reserve(count);
    while (count > 0) {
        if (pos_ == end_) {
            if (!nextSegment())
                return false;
            // The characters go on in the next record, which says their width
            // anew in a flag byte: 0x00 or 0x01, as only its width bit may be
            // set there. A record that starts with any other byte goes on
            // without one, in the width so far (one program writes long texts
            // so); an empty record has no room for the flag byte.
            if (continuation_ == Continuation::Flagged && pos_ != end_ && *pos_ <= 0x01)
                wide = *pos_++ == 0x01;
            continue;
        }
        const qsizetype unit = wide ? 2 : 1;
        // Whole characters left here: two-byte characters with 5 bytes left give 2.
        const qsizetype available = (end_ - pos_) / unit;
        if (available == 0) {  // one byte of a two-byte character left in this record
            if (continuation_ == Continuation::Flagged) {
                pos_ = end_;
                continue;
            }
            // Raw: the low byte is the last one here, and the high byte opens the next record.
            if (!splitCharacter(out))
                return false;
            --count;
            continue;
        }
        const unsigned n = static_cast<unsigned>(std::min<qsizetype>(available, count));
        if (wide) {
            const qsizetype at = out->size();
            out->resize(at + n);
            qFromLittleEndian<char16_t>(pos_, n, out->data() + at);
        } else {
            out->append(QLatin1StringView(reinterpret_cast<const char*>(pos_), n));
        }
        pos_ += n * unit;
        count -= n;
    }
    return true;
}

bool ContinuedReader::splitCharacter(QString* out)
{
    unsigned low = 0, high = 0;
    if (!u8(&low) || !u8(&high))
        return false;
    out->append(QChar(static_cast<char16_t>(low | (high << 8))));
    return true;
}

bool ContinuedReader::unicodeString(QString* out)
{
    unsigned count = 0, flags = 0, runs = 0;
    quint32 phonetic = 0;
    if (!u16(&count) || !u8(&flags))
        return false;
    // The run count (flag 0x08) comes before the phonetic size (flag 0x04), both ahead of the
    // characters; the runs, 4 bytes each, and then the phonetic bytes are skipped after the
    // characters.
    if ((flags & 0x08) && !u16(&runs))
        return false;
    if ((flags & 0x04) && !u32(&phonetic))
        return false;
    return characters(count, (flags & 0x01) != 0, out) && skip(qint64(runs) * 4) && skip(phonetic);
}

namespace {

bool stringAndRuns(ContinuedReader& in, bool runsAfter, QString* out)
{
    if (!in.unicodeString(out))
        return false;
    unsigned runs = 0;
    return !runsAfter || (in.u16(&runs) && in.skip(qint64(runs) * 4));
}

}  // namespace

bool loneString(const QByteArray& stream, const Record& record, unsigned from, bool runsAfter, QString* out)
{
    QString asFormat;
    ContinuedReader flagged(stream, record, from, Continuation::Flagged);
    const bool read = stringAndRuns(flagged, runsAfter, &asFormat);
    // atEnd also requires that no CONTINUE with bytes follows, so a flagged reading that leaves
    // bytes over is not taken yet.
    if (read && flagged.atEnd()) {
        *out = std::move(asFormat);
        return true;
    }
    QString runningOn;
    ContinuedReader raw(stream, record, from, Continuation::Raw);
    if (stringAndRuns(raw, runsAfter, &runningOn) && raw.atEnd()) {
        *out = std::move(runningOn);
        return true;
    }
    // Neither reading used every byte: the flagged string is kept if it was whole, else the result
    // is false and out is unchanged.
    if (read)
        *out = std::move(asFormat);
    return read;
}

}  // namespace exchange::biff8
