// Settings file in the Windows initialisation-file form: [section] and key=value
// lines, text in code page 949. Reading never creates the file; a missing file,
// section or key reads as the default. A file that exists but cannot be read is
// an error, never an empty file. Writing changes the one key's line (or adds the
// key, and the section, when absent) and keeps every other byte of the file.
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
    // The same; when the file exists but cannot be read, returns def and sets
    // *error to "Unable to read <file>: <reason>" (else clears it).
    QString readString(const QString& section, const QString& key, const QString& def, QString* error) const;

    // Writes key=value; on failure returns false and sets *error to
    // "Unable to write to <file>" (with the reason when known). A file that
    // cannot be read is not written. The file is replaced atomically through a
    // temporary file beside it; where none can be made (a read-only folder), it
    // is rewritten in place. ownerOnly: the file ends up readable and writable
    // by its owner alone (it holds a password).
    bool writeString(const QString& section, const QString& key, const QString& value,
                     QString* error = nullptr, bool ownerOnly = false);

private:
    QString m_path;
};

} // namespace vln
