#pragma once
#include <QByteArray>
#include <QString>

// Page 0 of a Jet 4 file, the database definition page: "Standard Jet DB",
// the version (1: Jet 4) and 128 bytes obscured with RC4 under a fixed key
// that hold the database key (0: pages not encoded), the database password
// (further masked with the creation date), the sort order and the creation
// date.
namespace exchange::jet {

// Jet 4 keeps at most 20 characters of a database password.
inline constexpr int kMaxPasswordLength = 20;
// Offsets on page 0.
inline constexpr int kObscuredStart = 0x18;
inline constexpr int kObscuredLength = 128;
inline constexpr int kDatabaseKeyOffset = 0x3E;
inline constexpr int kPasswordOffset = 0x42;
inline constexpr int kPasswordBytes = 2 * kMaxPasswordLength;
inline constexpr int kSortOrderOffset = 0x6E;
inline constexpr int kCreationDateOffset = 0x72;

// The fixed RC4 key of page 0.
QByteArray definitionPageKey();
// RC4 over data in place (it is its own inverse).
void rc4(const QByteArray& key, char* data, int length);

// password: at most kMaxPasswordLength characters; empty for none.
// created: the day number of the creation date.
QByteArray definitionPage(const QString& password, double created);

}  // namespace exchange::jet
