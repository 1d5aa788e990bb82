#pragma once
#include <QByteArray>
#include <QString>

// The records of a BIFF8 workbook stream, read without trusting a single
// length or count in the file: every read is checked against the record it
// belongs to, and a record is only ever seen whole.
namespace exchange::biff8 {

inline constexpr unsigned kContinueRecord = 0x003C;

// One record: its type and body, wholly inside the stream.
struct Record {
    unsigned type = 0;
    const unsigned char* body = nullptr;
    unsigned length = 0;
    qsizetype offset = 0;  // of the record header in the stream
};

// The records of a stream one after the other, from a position.
class RecordWalk {
public:
    explicit RecordWalk(const QByteArray& stream, qsizetype from = 0);
    // The next record; false at the end of the stream, and also when the
    // next record runs past the end (then damaged() is true).
    bool next(Record* record);
    bool damaged() const { return damaged_; }

private:
    const unsigned char* data_;
    qsizetype size_;
    qsizetype pos_;
    bool damaged_ = false;
};

// How the characters of a string go on in a CONTINUE record.
enum class Continuation {
    // As the format has it: the CONTINUE record starts with a flag byte that
    // says their width anew (0x00 or 0x01; a record starting with another
    // byte holds no flag byte, its characters keep the width). A lone byte of
    // a two-byte character that a writer left at the end of a record is
    // passed over, as other readers do.
    Flagged,
    // Without a flag byte, the bytes running on where they stopped, even inside
    // a character: gnumeric writes long STRING and RSTRING records so.
    Raw,
};

// The body of a record and of the CONTINUE records right after it, read as
// one run of bytes.
class ContinuedReader {
public:
    // Reads record from byte `from` of its body on.
    ContinuedReader(const QByteArray& stream, const Record& record, unsigned from = 0,
                    Continuation continuation = Continuation::Flagged);

    bool u8(unsigned* value);
    bool u16(unsigned* value);
    bool u32(quint32* value);
    bool skip(qint64 bytes);
    // count characters, one byte (Latin-1) or two (UTF-16) wide as the flag
    // says, going on in CONTINUE records as the continuation says.
    bool characters(unsigned count, bool wide, QString* out);
    // A string with a 16-bit count, a flag byte and, when the flags say so,
    // rich-text runs and phonetic data (skipped).
    bool unicodeString(QString* out);
    // Nothing left in this record or any CONTINUE record after it.
    bool atEnd();

private:
    bool nextSegment();
    // One two-byte character whose bytes lie on both sides of a record's end.
    bool splitCharacter(QString* out);

    Continuation continuation_;
    const unsigned char* data_;
    qsizetype size_;
    const unsigned char* pos_;
    const unsigned char* end_;  // of the current record body
};

// A record that holds one string and, when runsAfter, rich-text runs behind
// it (RSTRING), from byte `from` of its body on. Its CONTINUE records are
// read as the format has them when that accounts for every byte of them,
// else without flag bytes when that does; else as the format has them,
// leaving bytes over. False when the string is not whole either way.
bool loneString(const QByteArray& stream, const Record& record, unsigned from, bool runsAfter, QString* out);

}  // namespace exchange::biff8
