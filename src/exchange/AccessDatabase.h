#pragma once
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

#include "exchange/JetFormat.h"

// A new Access database file (Jet 4, Access 2000-2003 .mdb) written by the
// program itself, in the shape of the three operations the local export
// uses: open (a new, empty database protected by its password), execute one
// insert (one row of bound values, no SQL text) and close. The file is built
// in memory and reaches its path only when it is closed: it is written to a
// temporary file beside the path and renamed over it, so a failure or a
// cancel leaves whatever was at the path before.
namespace exchange {

enum class AccessError {
    None,
    PasswordTooLong,  // more characters than Jet 4 keeps
    CannotCreate,     // the temporary file beside the path cannot be made
    UnknownTable,
    WrongValueCount,
    ValueDoesNotFit,  // too long a text, a number out of range, not a date...
    TooLarge,         // past what one file can address
    WriteFailed,
    NotOpen,
};

// The user's text for an error (subject: the column or table concerned, or
// the system's reason for a file error).
QString accessErrorText(AccessError error, const QString& subject = {});

class AccessDatabase;
using AccessDatabasePtr = std::unique_ptr<AccessDatabase>;

// A new database with the given user tables (besides the engine's own
// objects), to be written to path when closed. Nothing when the password is
// too long or no file can be made beside path (error and detail say why).
AccessDatabasePtr openAccessDatabase(const QString& path, const QString& password,
                                     const std::vector<jet::TableDef>& tables, AccessError* error = nullptr,
                                     QString* detail = nullptr);
// The local export's database: its seven tables.
AccessDatabasePtr openAccessDatabase(const QString& path, const QString& password, AccessError* error = nullptr,
                                     QString* detail = nullptr);

// Appends one row to table: one value per column, in the table's order. A
// null QVariant is NULL; a text must hold at most its column's characters,
// a number lie in its column's range, a date-time lie in the years 100 to
// 9999. False, and nothing added, when the row is refused.
bool executeAccessStatement(AccessDatabase* db, const QString& table, const QVariantList& values);

// Builds the file and puts it at the path in one step. False (and the path
// untouched) when that fails. The database takes no rows afterwards;
// destroying it without closing discards everything.
bool closeAccessDatabase(AccessDatabase* db);

class AccessDatabase {
public:
    ~AccessDatabase();
    AccessDatabase(const AccessDatabase&) = delete;
    AccessDatabase& operator=(const AccessDatabase&) = delete;

    AccessError lastError() const { return lastError_; }
    const QString& lastErrorSubject() const { return lastErrorSubject_; }
    QString lastErrorText() const { return accessErrorText(lastError_, lastErrorSubject_); }
    // Rows appended to a table so far (-1 for an unknown table or once closed).
    int rowCount(const QString& table) const;
    // The creation moment written into the file (default: now).
    void setCreated(const QDateTime& created);

private:
    struct Impl;
    friend AccessDatabasePtr openAccessDatabase(const QString&, const QString&, const std::vector<jet::TableDef>&,
                                                AccessError*, QString*);
    friend bool executeAccessStatement(AccessDatabase*, const QString&, const QVariantList&);
    friend bool closeAccessDatabase(AccessDatabase*);

    AccessDatabase();
    bool fail(AccessError error, const QString& subject = {});

    std::unique_ptr<Impl> d_;
    AccessError lastError_ = AccessError::None;
    QString lastErrorSubject_;
};

}  // namespace exchange
