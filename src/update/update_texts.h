#pragma once

namespace quillav {

// The update page's texts.
inline constexpr const char* kUpdateTextDetermining = "wird ermittelt...";
inline constexpr const char* kUpdateTextNewer = "Es ist eine neuere Version verfügbar!";
inline constexpr const char* kUpdateTextNotNewer = "Derzeit ist keine neuere Version verfügbar!";
inline constexpr const char* kUpdateTextFailed = "Fehlgeschlagen.";
inline constexpr const char* kUpdateTextCheckFailed =
    "Die Ermittlung der Version ist fehlgeschlagen.";
inline constexpr const char* kUpdateTextDownloadCommand =
    "Bitte klicken Sie auf \"Download\", um die neue Version herunterzuladen.";
// Leading blanks leave room for the image in front of the header's version label.
inline constexpr const char* kUpdateTextHeaderNewer = "       Neue Version verfügbar!";
inline constexpr const char* kUpdateBalloonTitle = "Quillaverendorix";

// The update file names no checksum of the installer, so it is not offered for download.
inline constexpr const char* kUpdateTextNoChecksum =
    "Die Update-Datei enthält keine Prüfsumme des Installationspakets. Bitte laden Sie die neue "
    "Version von der Internetseite des Herstellers herunter.";
inline constexpr const char* kUpdateTextDownloadFailed =
    "Der Download der neuen Version ist fehlgeschlagen.";
inline constexpr const char* kUpdateTextChecksumMismatch =
    "Die Prüfsumme des heruntergeladenen Installationspakets stimmt nicht. Die Datei wurde "
    "gelöscht.";
// More bytes arrived than the update file announced: the download stopped at once.
inline constexpr const char* kUpdateTextInstallerTooLarge =
    "Das heruntergeladene Installationspaket ist größer als angekündigt. Der Download wurde "
    "abgebrochen und die Datei gelöscht.";

}  // namespace quillav
