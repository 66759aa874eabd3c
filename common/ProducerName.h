// A producer's name as the sheets keep it: the producer field of a sheet
// takes 10 bytes of code page 949 (a Hangul syllable counts 2), and a sheet
// line keeps the first five characters of the name. The registration form
// cuts a longer name on leaving the field and before saving; the producer
// library compares a renamed producer with the names its sheets carry.
#pragma once
#include <QString>

// The producer field's limit, in bytes of code page 949.
inline constexpr int ProducerNameBytes = 10;
// Characters of a producer name that a sheet line keeps.
inline constexpr int StoredProducerNameLength = 5;

// The trimmed name; when it is longer than the field, its first five
// characters (a syllable counts one), without a last "(", " ", "[" or "{".
QString CutProducerName(const QString& name);

// What a sheet line keeps of the name: the first five characters of the
// trimmed name.
QString StoredProducerName(const QString& name);
