// Code page 949 (Korean) conversion through glibc iconv.
// Inside the program text is QString; these bytes appear only where files and
// library interfaces carry them (gp.ini, logs, entry-point texts, byte-length rules).
#pragma once
#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

namespace vln {

// Characters without a code-page-949 form become '?'.
QByteArray toCp949(const QString& text);
// Invalid or incomplete sequences become U+FFFD.
QString fromCp949(const QByteArray& bytes);
QString fromCp949(std::string_view bytes);
// A zero-terminated text as a library entry receives it; a null pointer is an
// empty text.
QString fromCp949(const char* text);
std::string toCp949String(const QString& text);

// Length of the text in code-page-949 bytes (a Hangul syllable counts 2).
int cp949Length(const QString& text);

} // namespace vln
