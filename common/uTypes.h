// Shared records: code-table entries, two-integer results and the 140-byte
// parameter block of the missing-record library.
#pragma once
#include <QByteArray>
#include <QString>
#include <cstring>

struct TSCodeData {
    QString Code;
    QString Name;
};

// Code and Detail: see the routine that returns it.
struct TResultVal {
    int Code = 0;
    int Detail = 0;
    QString Message;
};

// Empties Message, then sets Code and Detail to 0.
void ClearResultVal(TResultVal& r);

// The parameter block handed to the missing-record library: 140 bytes of
// zero-terminated code-page-949 text fields at fixed offsets; bytes outside the
// fields stay zero.
struct TCallParams {
    unsigned char Bytes[140];

    struct Field { int offset, width; };
    static constexpr Field PlaceCd{30, 3};
    static constexpr Field PlaceName{54, 20};
    static constexpr Field CallerId{76, 6};
    static constexpr Field ScreenTitle{82, 33};
    static constexpr Field WorkDate{128, 9};

    // Zero-filled block.
    TCallParams() { std::memset(Bytes, 0, sizeof Bytes); }

    // Copies the bytes to the field's first byte; a longer text is cut at the
    // field's width (it then carries no zero byte).
    void set(Field f, const QByteArray& bytes);
    // The field's bytes up to its first zero byte, or its whole width.
    QByteArray get(Field f) const;
};
static_assert(sizeof(TCallParams) == 140, "the block is exactly 140 bytes");
