#pragma once
// Records that other programs write and our writer does not, built by hand
// for reader tests: formulas with their saved results, RK numbers, LABEL,
// BOOLERR, blanks, charts, and shared string tables cut into CONTINUE records
// wherever a test wants the cuts.
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

#include "BiffRecords.h"

namespace hand {

using biff::Record;

inline void put8(QByteArray& b, unsigned v) { b.append(char(v & 0xFF)); }
inline void put16(QByteArray& b, unsigned v)
{
    put8(b, v);
    put8(b, v >> 8);
}
inline void put32(QByteArray& b, quint32 v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
inline void putDouble(QByteArray& b, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    put32(b, quint32(bits));
    put32(b, quint32(bits >> 32));
}

inline Record rec(unsigned type, const QByteArray& body) { return {type, 0, body}; }

inline QByteArray cell(unsigned row, unsigned column, unsigned xf = 15)
{
    QByteArray b;
    put16(b, row);
    put16(b, column);
    put16(b, xf);
    return b;
}

inline bool latin1Only(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// A string with a 16-bit count, a flag byte and its characters in one piece.
inline QByteArray unicodeString(const QString& s, bool forceWide = false)
{
    QByteArray b;
    const bool wide = forceWide || !latin1Only(s);
    put16(b, unsigned(s.size()));
    put8(b, wide ? 1 : 0);
    for (QChar c : s)
        wide ? put16(b, c.unicode()) : put8(b, c.unicode());
    return b;
}

inline Record number(unsigned row, unsigned column, double v, unsigned xf = 15)
{
    QByteArray b = cell(row, column, xf);
    putDouble(b, v);
    return rec(0x0203, b);
}

inline Record rk(unsigned row, unsigned column, quint32 raw, unsigned xf = 15)
{
    QByteArray b = cell(row, column, xf);
    put32(b, raw);
    return rec(0x027E, b);
}
// The RK form of a whole number (fits in 30 bits), optionally divided by 100.
inline quint32 rkInteger(qint32 v, bool hundredths = false) { return (quint32(v) << 2) | 0x02 | (hundredths ? 0x01 : 0); }
// The RK form of a double whose low 34 bits of mantissa are zero.
inline quint32 rkDouble(double v, bool hundredths = false)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (quint32(bits >> 32) & 0xFFFFFFFCu) | (hundredths ? 0x01u : 0u);
}

inline Record mulRk(unsigned row, unsigned first, const std::vector<quint32>& values, unsigned xf = 15)
{
    QByteArray b;
    put16(b, row);
    put16(b, first);
    for (quint32 v : values) {
        put16(b, xf);
        put32(b, v);
    }
    put16(b, first + unsigned(values.size()) - 1);
    return rec(0x00BD, b);
}

inline Record label(unsigned row, unsigned column, const QString& text, bool forceWide = false)
{
    return rec(0x0204, cell(row, column) + unicodeString(text, forceWide));
}

inline Record boolErr(unsigned row, unsigned column, unsigned value, bool error)
{
    QByteArray b = cell(row, column);
    put8(b, value);
    put8(b, error ? 1 : 0);
    return rec(0x0205, b);
}

inline Record blank(unsigned row, unsigned column) { return rec(0x0201, cell(row, column)); }

inline Record mulBlank(unsigned row, unsigned first, unsigned count)
{
    QByteArray b;
    put16(b, row);
    put16(b, first);
    for (unsigned i = 0; i < count; ++i)
        put16(b, 15);
    put16(b, first + count - 1);
    return rec(0x00BE, b);
}

inline Record labelSst(unsigned row, unsigned column, quint32 index)
{
    QByteArray b = cell(row, column);
    put32(b, index);
    return rec(0x00FD, b);
}

// Formula tokens that compute a constant: whether a reader recalculates or
// takes the saved result, it sees the same value.
inline QByteArray numberToken(double v)
{
    QByteArray b;
    put8(b, 0x1F);
    putDouble(b, v);
    return b;
}
inline QByteArray textToken(const QString& text)  // up to 255 characters
{
    QByteArray b;
    put8(b, 0x17);
    const bool wide = !latin1Only(text);
    put8(b, unsigned(text.size()));
    put8(b, wide ? 1 : 0);
    for (QChar c : text)
        wide ? put16(b, c.unicode()) : put8(b, c.unicode());
    return b;
}
inline QByteArray concatToken() { return QByteArray(1, '\x08'); }
inline QByteArray booleanToken(bool v) { return QByteArray("\x1D", 1) + char(v ? 1 : 0); }
inline QByteArray errorToken(unsigned code) { return QByteArray("\x1C", 1) + char(code); }

// FORMULA with its saved result (8 bytes) and its tokens.
inline Record formula(unsigned row, unsigned column, const QByteArray& result, const QByteArray& tokens, unsigned xf = 15)
{
    QByteArray b = cell(row, column, xf) + result;
    put16(b, 0);  // no recalculation asked for
    put32(b, 0);
    put16(b, unsigned(tokens.size()));
    b += tokens;
    return rec(0x0006, b);
}
inline QByteArray numberResult(double v)
{
    QByteArray b;
    putDouble(b, v);
    return b;
}
// Special results: 0 text (in a STRING record next), 1 boolean, 2 error, 3 empty text.
inline QByteArray specialResult(unsigned kind, unsigned value = 0)
{
    QByteArray b;
    put8(b, kind);
    put8(b, 0);
    put8(b, value);
    put8(b, 0);
    put16(b, 0);
    put16(b, 0xFFFF);
    return b;
}
inline Record stringRecord(const QString& text) { return rec(0x0207, unicodeString(text)); }

// How a writer cuts a record that holds one long string into CONTINUE records.
enum class Cut {
    Format,    // the string's header whole, characters cut between characters
               // and going on behind a flag byte, what follows them anywhere
    Gnumeric,  // every `piece` bytes, inside a character too, no flag bytes
};

// A record of type whose body is prefix, a string with a 16-bit count and a
// flag byte, then trailer, cut into the record itself and CONTINUE records
// of at most `piece` body bytes.
inline std::vector<Record> oneStringRecord(unsigned type, const QByteArray& prefix, const QString& text,
                                           const QByteArray& trailer, int piece, Cut cut, bool forceWide = false)
{
    std::vector<QByteArray> bodies;
    if (cut == Cut::Gnumeric) {
        const QByteArray whole = prefix + unicodeString(text, forceWide) + trailer;
        for (qsizetype at = 0; at < whole.size() || bodies.empty(); at += piece)
            bodies.push_back(whole.mid(at, piece));
    } else {
        const bool wide = forceWide || !latin1Only(text);
        bodies.push_back(prefix);
        put16(bodies.back(), unsigned(text.size()));
        put8(bodies.back(), wide ? 1 : 0);
        for (QChar c : text) {
            if (bodies.back().size() + (wide ? 2 : 1) > piece) {
                bodies.emplace_back();
                put8(bodies.back(), wide ? 1 : 0);
            }
            wide ? put16(bodies.back(), c.unicode()) : put8(bodies.back(), c.unicode());
        }
        for (char c : trailer) {
            if (bodies.back().size() >= piece)
                bodies.emplace_back();
            bodies.back().append(c);
        }
    }
    std::vector<Record> out;
    for (const QByteArray& b : bodies)
        out.push_back(rec(out.empty() ? type : 0x003C, b));
    return out;
}

// One string in a STRING record, cut as the format says.
inline std::vector<Record> continuedString(unsigned type, const QString& text, int piece)
{
    return oneStringRecord(type, {}, text, {}, piece, Cut::Format);
}

// Rich-text runs: the character each starts at and its font.
inline QByteArray richTextRuns(int count, int textLength)
{
    QByteArray b;
    put16(b, unsigned(count));
    for (int r = 0; r < count; ++r) {
        put16(b, unsigned(textLength * r / count));
        put16(b, unsigned(5 + r % 2));
    }
    return b;
}

// RSTRING: a text cell with rich-text runs, cut into CONTINUE records of at
// most `piece` bytes as the writer cuts them.
inline std::vector<Record> rString(unsigned row, unsigned column, const QString& text, int runs, int piece = 8224,
                                   Cut cut = Cut::Format, bool forceWide = false)
{
    return oneStringRecord(0x00D6, cell(row, column), text, richTextRuns(runs, int(text.size())), piece, cut, forceWide);
}

// A chart substream as it stands beside the data in a sheet: a drawing and
// its OBJ record first, then BOF ... EOF of the chart (with a CONTINUE of a
// drawing record inside, as charts carry them).
inline std::vector<Record> chartBesideTheData()
{
    QByteArray bof;
    put16(bof, 0x0600);
    put16(bof, 0x0020);  // chart
    put16(bof, 0x0DBB);
    put16(bof, 0x07CC);
    put32(bof, 0);
    put32(bof, 6);
    QByteArray obj;
    put16(obj, 0x0015);  // common object data
    put16(obj, 18);
    put16(obj, 5);       // a chart
    put16(obj, 1);
    put16(obj, 0x6011);
    obj.append(12, '\0');
    put32(obj, 0);       // end
    QByteArray units;
    put16(units, 0);
    QByteArray series(12, '\0');
    return {rec(0x00EC, QByteArray(120, '\x0F')), rec(0x005D, obj), rec(0x0809, bof), rec(0x1001, units),
            rec(0x1003, series), rec(0x00EC, QByteArray(40, '\x0F')), rec(0x003C, QByteArray(30, '\x0A')),
            rec(0x000A, {})};
}

// A sheet substream of its own (a chart sheet or a macro sheet) of BOF kind.
inline std::vector<Record> otherSubstream(unsigned kind)
{
    QByteArray bof;
    put16(bof, 0x0600);
    put16(bof, kind);
    put16(bof, 0x0DBB);
    put16(bof, 0x07CC);
    put32(bof, 0);
    put32(bof, 6);
    QByteArray dims(14, '\0');
    return {rec(0x0809, bof), rec(0x0200, dims), rec(0x0203, number(0, 0, 99).body), rec(0x000A, {})};
}

inline Record boundSheet(const QString& name, unsigned kind)
{
    QByteArray b;
    put32(b, 0);
    put8(b, 0);
    put8(b, kind);  // 0 worksheet, 1 macro sheet, 2 chart
    put8(b, unsigned(name.size()));
    put8(b, 0);
    for (QChar c : name)
        put8(b, c.unicode());
    return rec(0x0085, b);
}

// One string of a hand-made shared string table: with rich-text runs and
// phonetic data when asked for, and a width of its own.
struct SstString {
    QString text;
    int runs = 0;
    int phoneticBytes = 0;
    bool wide = false;  // two-byte characters even when they would fit in one
};

// The shared string table as SST and CONTINUE records of at most `piece`
// body bytes each. String headers are never cut; characters are cut between
// characters (the rest behind a flag byte, two bytes wide when
// widenContinued says so, as some writers switch); runs and phonetic bytes
// are cut anywhere.
inline std::vector<Record> sharedStrings(const std::vector<SstString>& strings, int piece, bool widenContinued = false)
{
    std::vector<QByteArray> bodies(1);
    put32(bodies[0], quint32(strings.size()));
    put32(bodies[0], quint32(strings.size()));
    auto room = [&]() { return piece - int(bodies.back().size()); };
    auto raw = [&](const QByteArray& bytes) {
        for (char c : bytes) {
            if (room() <= 0)
                bodies.emplace_back();
            bodies.back().append(c);
        }
    };
    for (const SstString& s : strings) {
        bool wide = s.wide || !latin1Only(s.text);
        QByteArray header;
        put16(header, unsigned(s.text.size()));
        put8(header, (wide ? 0x01 : 0) | (s.runs ? 0x08 : 0) | (s.phoneticBytes ? 0x04 : 0));
        if (s.runs)
            put16(header, unsigned(s.runs));
        if (s.phoneticBytes)
            put32(header, quint32(s.phoneticBytes));
        if (room() < header.size() + 2)
            bodies.emplace_back();
        bodies.back().append(header);
        for (QChar c : s.text) {
            if (room() < (wide ? 2 : 1)) {
                bodies.emplace_back();
                wide = wide || widenContinued;
                put8(bodies.back(), wide ? 1 : 0);
            }
            wide ? put16(bodies.back(), c.unicode()) : put8(bodies.back(), c.unicode());
        }
        QByteArray extras;
        for (int r = 0; r < s.runs; ++r) {
            put16(extras, unsigned(r));  // character
            put16(extras, 0);            // font
        }
        for (int p = 0; p < s.phoneticBytes; ++p)
            put8(extras, 0x50 + p % 7);
        raw(extras);
    }
    std::vector<Record> out;
    for (size_t i = 0; i < bodies.size(); ++i)
        out.push_back(rec(i == 0 ? 0x00FC : 0x003C, bodies[i]));
    return out;
}

// The cell formats a hand-made table of formats adds after the writer's own:
// XF records with these number formats, and FORMAT records for codes.
struct Format {
    unsigned index;
    QString code;  // empty for a built-in format
};
inline std::vector<Record> formatRecords(const std::vector<Format>& formats)
{
    std::vector<Record> out;
    for (const Format& f : formats) {
        if (f.code.isEmpty())
            continue;
        QByteArray b;
        put16(b, f.index);
        b += unicodeString(f.code);
        out.push_back(rec(0x041E, b));
    }
    return out;
}
inline std::vector<Record> xfRecords(const std::vector<Format>& formats)
{
    std::vector<Record> out;
    for (const Format& f : formats) {
        QByteArray b;
        put16(b, 0);
        put16(b, f.index);
        put16(b, 0x0001);
        put8(b, 0x20);
        put8(b, 0);
        put8(b, 0);
        put8(b, 0x04);  // sets its number format
        put32(b, 0);
        put32(b, 0);
        put16(b, 0x20C0);
        out.push_back(rec(0x00E0, b));
    }
    return out;
}

}  // namespace hand
