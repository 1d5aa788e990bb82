#pragma once
#include <QByteArray>

// Workbook streams that Excel 97-2003 and other programs save encrypted
// under the password the format sets for a workbook that has none: a
// workbook whose structure is protected without a password is saved so, and
// programs open it without asking for one. Both RC4 schemes of the format
// are read: RC4 with MD5 keys (encryption version 1.1) and RC4 CryptoAPI
// with SHA-1 keys.
namespace exchange::biff8 {

enum class Encryption {
    None,       // no FILEPASS record in the globals
    Decrypted,  // the stream now reads in the clear
    Refused,    // encrypted under a password the user chose, or by another scheme
};

// Decrypts in place a BIFF8 workbook stream whose globals carry a FILEPASS
// record. A stream that does not start with the BOF record of BIFF8 globals
// is left as it is (None).
Encryption decryptWorkbook(QByteArray* stream);

}  // namespace exchange::biff8
