#pragma once

#include <QString>

// The system's identity as shown by the splash and the About box.
struct Identity {
    QString SystemCode;
    QString SystemName;
    double VersionNumber = 0;
    QString ReleaseLetter;
    QString VersionPrefix;
    QString VersionCode; // derived from VersionNumber and ReleaseLetter
    QString BuildNumber; // four dot-separated components

    // Major part of the version line: the first character of the code.
    QString majorPart() const;
    // Minor part: the code's second and third characters, "0" when it is shorter.
    QString minorPart() const;
    // The splash's version line, "4.1c r03".
    QString splashVersionLine() const;
    // The About box's version line, "Versão: 4.1c r03 ".
    QString aboutVersionLine() const;
};

// The program's identity values, with the version code derived.
Identity makeIdentity();

// The identity set once at load (initIdentity); makeIdentity() before that.
const Identity& identity();

// Sets the identity and the application's title from it. Start-up calls it
// before the splash is created.
void initIdentity();

// "4.1" and "c" give "41c", whatever the decimal separator of the system.
QString versionCodeOf(double versionNumber, const QString& releaseLetter);

// Every occurrence of search replaced; the search goes on after each
// inserted replacement, so a replacement is never searched again.
QString ReplaceAll(const QString& text, const QString& search, const QString& replacement,
                   bool ignoreCase);

// What a label shows for a caption written with accelerator marks, as the
// windows' captions are: "&&" is one "&", a single "&" only marks the next
// character. So ReplaceAll(name, "&", "&&") shows the name unchanged.
QString captionText(const QString& caption);

// The build suffix of the version line from the last `parts` components of
// buildNumber: "r03" for 0.0.0.3 with 2 parts and mode 0; empty when those
// components are all zero. Modes other than 0 keep the dots ("0.3").
QString BuildSuffix(const QString& buildNumber, int parts, int mode);
// The same from the loaded identity's BuildNumber.
QString BuildSuffix(int parts, int mode);

// The maker as both windows show it; the web address is opened by their links.
namespace Maker {
inline QString companyName() { return QStringLiteral("Zelmar Sistemas"); }
inline QString ownershipNotice() { return QStringLiteral("Copyright © 2003-2025"); }
inline QString rightsReserved() { return QStringLiteral("Direitos reservados."); }
inline QString webAddress() { return QStringLiteral("www.zelmar.example"); }
} // namespace Maker
