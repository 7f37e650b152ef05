/*
 * Turns a ZipError into a German line for the run report. GermanText maps each libzip error code
 * it knows to a fixed German sentence, and ZipErrorText appends libzip's code and, when there is
 * one, the system errno in brackets, so support can still identify the failure when the sentence
 * is too general.
 */
#include "backup/zip_error_text.h"

#include <zip.h>

#include "backup/zip_archive.h"

namespace quillav {
namespace {

// A code with no case here, including any code outside the listed ZIP_ER_* constants, falls to the
// default and reads as an unknown error. The texts are string literals, so the returned pointer
// stays valid for the whole program.
const char* GermanText(int zipCode) {
    switch (zipCode) {
        case ZIP_ER_OK:
            return "Kein Fehler";
        case ZIP_ER_MULTIDISK:
            return "Mehrteilige ZIP-Archive werden nicht unterstützt";
        case ZIP_ER_RENAME:
            return "Umbenennen der temporären Datei fehlgeschlagen";
        case ZIP_ER_CLOSE:
            return "Schließen des Archivs fehlgeschlagen";
        case ZIP_ER_SEEK:
            return "Positionierfehler";
        case ZIP_ER_READ:
            return "Lesefehler";
        case ZIP_ER_WRITE:
            return "Schreibfehler";
        case ZIP_ER_CRC:
            return "Prüfsumme nicht korrekt";
        case ZIP_ER_ZIPCLOSED:
            return "Das Archiv wurde bereits geschlossen";
        case ZIP_ER_NOENT:
            return "Datei nicht vorhanden";
        case ZIP_ER_EXISTS:
            return "Datei bereits vorhanden";
        case ZIP_ER_OPEN:
            return "Datei kann nicht geöffnet werden";
        case ZIP_ER_TMPOPEN:
            return "Temporäre Datei kann nicht angelegt werden";
        case ZIP_ER_ZLIB:
            return "Fehler der Komprimierung";
        case ZIP_ER_MEMORY:
            return "Nicht genügend Arbeitsspeicher";
        case ZIP_ER_CHANGED:
            return "Eintrag wurde geändert";
        case ZIP_ER_COMPNOTSUPP:
            return "Komprimierungsverfahren nicht unterstützt";
        case ZIP_ER_EOF:
            return "Unerwartetes Dateiende";
        case ZIP_ER_INVAL:
            return "Ungültige Angabe";
        case ZIP_ER_NOZIP:
            return "Keine ZIP-Datei";
        case ZIP_ER_INTERNAL:
            return "Interner Fehler";
        case ZIP_ER_INCONS:
            return "ZIP-Archiv ist beschädigt";
        case ZIP_ER_REMOVE:
            return "Datei kann nicht gelöscht werden";
        case ZIP_ER_DELETED:
            return "Eintrag wurde gelöscht";
        case ZIP_ER_ENCRNOTSUPP:
            return "Verschlüsselungsverfahren nicht unterstützt";
        case ZIP_ER_RDONLY:
            return "Archiv ist schreibgeschützt";
        case ZIP_ER_NOPASSWD:
            return "Kein Kennwort angegeben";
        case ZIP_ER_WRONGPASSWD:
            return "Falsches Kennwort";
        case ZIP_ER_OPNOTSUPP:
            return "Vorgang nicht unterstützt";
        case ZIP_ER_INUSE:
            return "Ressource noch in Gebrauch";
        case ZIP_ER_TELL:
            return "Position in der Datei nicht ermittelbar";
        case ZIP_ER_COMPRESSED_DATA:
            return "Komprimierte Daten ungültig";
        case ZIP_ER_CANCELLED:
            return "Vorgang abgebrochen";
        default:
            return "Unbekannter Fehler";
    }
}

}  // namespace

// For ZIP_ER_WRONGPASSWD with system code 0 the result is "Falsches Kennwort (libzip-Fehler "
// followed by that code and ")"; a write failure caused by ENOSPC also gets ", Systemfehler " and
// that errno value before the closing bracket.
std::string ZipErrorText(const ZipError& error) {
    std::string text = GermanText(error.ZipCode());
    text += " (libzip-Fehler " + std::to_string(error.ZipCode());
    // A system code of 0 means libzip reported no underlying errno, so that part is left out
    // entirely.
    if (error.SystemCode() != 0) {
        text += ", Systemfehler " + std::to_string(error.SystemCode());
    }
    return text + ")";
}

}  // namespace quillav
