#pragma once
#include <QString>
#include <QVariantList>
#include <vector>

// How many records one statement may carry. A write of many records (a
// derived table of keys and values, the rows of an insert, the keys of an
// IN list) goes as several statements, each of which stays within what a
// piece of a read may be, each way: its text, the values its execution
// carries, and the server's answer to its preparation, which describes
// every bound value in a packet of its own. Over a link that passes a
// packet at a time with a long delay, no one of them then takes longer
// than a piece does, well within the read bound, however many records the
// whole write has.
namespace db {

constexpr qsizetype kMostStatementBytes = 64 * 1024;

// A statement's size on the link, or a part of one (what it holds besides
// its records, or one record).
struct StatementBytes {
    qsizetype text = 0;    // the statement's text as sent (GBK)
    qsizetype values = 0;  // what the bound values take in its execution
    qsizetype count = 0;   // how many values are bound

    StatementBytes& operator+=(const StatementBytes& other);
};

// The size of text with values bound to it.
StatementBytes statementBytes(const QString& text, const QVariantList& values = {});
// What each of these takes in the execution and the answer to the
// preparation, on top of a statement of the same text without them.
StatementBytes valueBytes(const QVariantList& values);
// The widest of each part of a and b: a record as wide as the widest of
// several, which every one of them fits.
StatementBytes widest(const StatementBytes& a, const StatementBytes& b);
// The values of the widest of records (each a record's values), part by part.
StatementBytes widestValues(const std::vector<QVariantList>& records);

// The bytes of a text in GBK, or more: a character outside ASCII is
// counted as two.
qsizetype gbkBytes(const QString& text);

// As many records as one statement takes when it holds fixed besides them
// and each record is at most as wide as record: its text, its execution and
// the answer to its preparation each within kMostStatementBytes. At least
// one, whatever a record's size.
int recordsPerStatement(const StatementBytes& fixed, const StatementBytes& record);

// Whether a statement of this size stays within every bound.
bool fitsOneStatement(const StatementBytes& size);

}  // namespace db
