#pragma once
// Walks and patches the records of a workbook stream, for tests that look
// inside a written file or build damaged ones.
#include <QByteArray>
#include <QFile>
#include <vector>

#include "exchange/BiffWriter.h"
#include "exchange/CompoundFile.h"

namespace biff {

struct Record {
    unsigned type = 0;
    qsizetype offset = 0;  // of the record header in the stream
    QByteArray body;
};

inline unsigned u16(const QByteArray& b, qsizetype at)
{
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

inline void setU16(QByteArray& b, qsizetype at, unsigned v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline std::vector<Record> records(const QByteArray& stream)
{
    std::vector<Record> out;
    qsizetype pos = 0;
    while (pos + 4 <= stream.size()) {
        const unsigned type = u16(stream, pos);
        const unsigned size = u16(stream, pos + 2);
        if (pos + 4 + size > stream.size())
            break;
        out.push_back({type, pos, stream.mid(pos + 4, size)});
        pos += 4 + size;
    }
    return out;
}

inline QByteArray recordBytes(unsigned type, const QByteArray& body)
{
    QByteArray out(4, '\0');
    setU16(out, 0, type);
    setU16(out, 2, unsigned(body.size()));
    return out + body;
}

inline QByteArray recordBytes(const Record& r) { return recordBytes(r.type, r.body); }

// A workbook stream as its substreams: the globals, then each sheet's
// records (a chart inside a sheet among them), so that records can be added
// and removed and the sheets' positions in the globals follow.
struct Book {
    std::vector<Record> globals;
    std::vector<std::vector<Record>> sheets;  // in the order of the BOUNDSHEET records

    static Book parse(const QByteArray& stream)
    {
        Book book;
        int depth = 0;
        std::vector<Record>* into = &book.globals;
        for (const Record& r : records(stream)) {
            if (r.type == 0x0809 && depth++ == 0 && !book.globals.empty()) {
                book.sheets.emplace_back();
                into = &book.sheets.back();
            }
            into->push_back(r);
            if (r.type == 0x000A)
                --depth;
        }
        return book;
    }

    // The stream, each BOUNDSHEET pointing at its sheet.
    QByteArray stream() const
    {
        QByteArray globalsBytes;
        std::vector<qsizetype> offsetFields;
        for (const Record& r : globals) {
            if (r.type == 0x0085)
                offsetFields.push_back(globalsBytes.size() + 4);
            globalsBytes += recordBytes(r);
        }
        QByteArray out = globalsBytes;
        for (size_t i = 0; i < sheets.size(); ++i) {
            if (i < offsetFields.size()) {
                setU16(out, offsetFields[i], unsigned(out.size() & 0xFFFF));
                setU16(out, offsetFields[i] + 2, unsigned(out.size() >> 16));
            }
            for (const Record& r : sheets[i])
                out += recordBytes(r);
        }
        return out;
    }

    // Index of the first record of that type, or -1.
    static int find(const std::vector<Record>& list, unsigned type)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].type == type)
                return int(i);
        return -1;
    }
    // Inserts records before the first record of type `before` in list (or
    // before its last record, the EOF).
    static void insertBefore(std::vector<Record>& list, unsigned before, const std::vector<Record>& added)
    {
        const int at = find(list, before);
        list.insert(at < 0 ? list.end() - 1 : list.begin() + at, added.begin(), added.end());
    }
    // Inserts records right after the last record of type `after` in list.
    static void insertAfterLast(std::vector<Record>& list, unsigned after, const std::vector<Record>& added)
    {
        int at = -1;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].type == after)
                at = int(i);
        list.insert(list.begin() + (at + 1), added.begin(), added.end());
    }
    // Sets a sheet's DIMENSIONS to rows x columns from A1.
    void setExtent(size_t s, quint32 rows, unsigned columns)
    {
        const int at = find(sheets[s], 0x0200);
        QByteArray& d = sheets[s][at].body;
        d.fill('\0');
        setU16(d, 4, rows & 0xFFFF);
        setU16(d, 6, rows >> 16);
        setU16(d, 10, columns);
    }
};

// The stream of a workbook file.
inline QByteArray streamOf(const QByteArray& file)
{
    const auto s = exchange::cfb::readWorkbookStream(file);
    return s ? s->data : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace biff
