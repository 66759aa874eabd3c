// Settings file in the Windows initialisation-file form: [section] and key=value
// lines, text in code page 949. Reading never creates the file; a missing file,
// section or key reads as the default. Writing creates file and section when absent
// and keeps every other line as it was.
#pragma once
#include <QString>

namespace vln {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }

    // Section and key names compare without regard to case; the value is trimmed
    // of blanks and of one pair of enclosing quotes.
    QString readString(const QString& section, const QString& key, const QString& def = {}) const;

    // Writes key=value; on failure returns false and sets *error to
    // "Unable to write to <file>".
    bool writeString(const QString& section, const QString& key, const QString& value,
                     QString* error = nullptr);

private:
    QString m_path;
};

} // namespace vln
