// Settings file and loading: the library reads QELUtils.ini (or $QELUTILS_INI)
// once per load; dlclose really unloads it, and a second load works the same.
#include "utility_lib/tests/QelLibrary.h"

#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>

namespace fs = std::filesystem;

namespace {

class QelSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir();
        ASSERT_FALSE(QelLibrary::IsMapped(QelLibrary::DefaultPath()));
    }
    void TearDown() override
    {
        unsetenv("QELUTILS_INI");
        fs::remove_all(dir);
    }
    void WriteIni(const std::string& text)
    {
        std::ofstream(dir / "QELUtils.ini", std::ios::binary) << text;
        setenv("QELUTILS_INI", (dir / "QELUtils.ini").c_str(), 1);
    }
    fs::path dir;
};

TEST_F(QelSettingsFile, LoadsTwiceInARowAndUnloadsCompletely)
{
    for (int round = 0; round < 2; ++round) {
        {
            QelLibrary lib;
            ASSERT_TRUE(lib.loaded());
            EXPECT_TRUE(QelLibrary::IsMapped(QelLibrary::DefaultPath()));
            EXPECT_EQ(lib.Alloc(lib->QEL_FmtStrDate, "20240105"), "2024-01-05");
            EXPECT_STREQ(lib->GetNumeric("a1"), "1");
            char* text = nullptr;
            lib->QEL_GetDigit(&text, "x7");
            EXPECT_STREQ(text, "7");
        }
        EXPECT_FALSE(QelLibrary::IsMapped(QelLibrary::DefaultPath())) << "round " << round;
    }
}

TEST_F(QelSettingsFile, RegionalValuesComeFromTheFile)
{
    WriteIni("; regional values\n[Locale]\nDateSeparator=/\nTimeSeparator=.\nShortDateOrder=DMY\nLeadBytes=\n");
    QelLibrary lib;
    EXPECT_EQ(lib.Alloc(lib->QEL_FmtStrDate, "20240105"), "2024/01/05");
    double value = 0, *target = &value;
    lib->QEL_CvtStrToDate(&target, "05-01-2024"); // '-' becomes '/', day first
    EXPECT_EQ(value, 45296.0);
    // Single-byte code page: no byte is a lead byte.
    const std::string ga = K("가나다");
    EXPECT_EQ(lib.Alloc(lib->QEL_GetPrintableHangeulData, ga.c_str(), 3), ga.substr(0, 3));
    lib->QELWriteLog(dir.c_str(), "t.log", "x");
    std::ifstream in(dir / "t.log", std::ios::binary);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.size(), 17u);
    EXPECT_EQ(line[3], '.');
    EXPECT_EQ(line[6], '.');
}

TEST_F(QelSettingsFile, EmptyDateSeparatorMeansSlashAndMDYOrder)
{
    WriteIni("[Locale]\r\nDateSeparator=\r\nShortDateOrder=MDY\r\n");
    QelLibrary lib;
    EXPECT_EQ(lib.Alloc(lib->QEL_FmtStrDate, "202401"), "2024/01");
    double value = 0, *target = &value;
    lib->QEL_CvtStrToDate(&target, "01/05/2024");
    EXPECT_EQ(value, 45296.0);
}

TEST_F(QelSettingsFile, CipherTextsReplaceTheBuiltInOnes)
{
    char builtIn[64], own[64], viaSetting[64], back[64];
    {
        QelLibrary lib;
        lib->QEL_GetRijndaelCipherData("", "", "plain", builtIn, 63);
        lib->QEL_GetRijndaelCipherData("keykeykeykeykeykeykeykey", "ivivivivivivivi1", "plain", own, 63);
    }
    WriteIni("[Cipher]\nKeyRijndael=keykeykeykeykeykeykeykey\nIVRijndael=ivivivivivivivi1\nKey3DES=\n");
    {
        QelLibrary lib;
        lib->QEL_GetRijndaelCipherData("", "", "plain", viaSetting, 63);
        EXPECT_STREQ(viaSetting, own);
        EXPECT_STRNE(viaSetting, builtIn);
        // A cipher text made with the built-in texts still decrypts when they are named.
        lib->QEL_GetRijndaelPlainData("a82f14e6d5a9b3f7e10d4c8b62f5e3qn", "5e1d9f3c8b4a2e6f", builtIn, back, 63);
        EXPECT_STREQ(back, "plain");
        // An empty setting keeps the built-in text.
        char a[64], b[64];
        lib->QEL_Get3DESCipherData("", "", "plain", a, 63);
        lib->QEL_Get3DESCipherData("b71e03d5c4f8a2e6d09c3b7a51e4d2qm", "4d0c8e2b7a3f1d5e", "plain", b, 63);
        EXPECT_STREQ(a, b);
    }
}

// The defined global symbols of the file's dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string elf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (elf.size() < sizeof(Elf64_Ehdr))
        return names;
    Elf64_Ehdr eh;
    std::memcpy(&eh, elf.data(), sizeof eh);
    for (int i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, elf.data() + eh.e_shoff + size_t(i) * eh.e_shentsize, sizeof sh);
        if (sh.sh_type != SHT_DYNSYM)
            continue;
        Elf64_Shdr strtab;
        std::memcpy(&strtab, elf.data() + eh.e_shoff + size_t(sh.sh_link) * eh.e_shentsize, sizeof strtab);
        for (size_t off = 0; off + sizeof(Elf64_Sym) <= sh.sh_size; off += sizeof(Elf64_Sym)) {
            Elf64_Sym sym;
            std::memcpy(&sym, elf.data() + sh.sh_offset + off, sizeof sym);
            const int bind = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx != SHN_UNDEF && (bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE))
                names.insert(elf.data() + strtab.sh_offset + sym.st_name);
        }
    }
    return names;
}

TEST(QelExports, ExactlyThe43NamesAreExported)
{
    std::set<std::string> expected;
#define QEL_NAME(name) expected.insert(#name);
    QEL_EXPORT_LIST(QEL_NAME)
#undef QEL_NAME
    ASSERT_EQ(expected.size(), 43u);
    EXPECT_EQ(DefinedDynamicSymbols(QelLibrary::DefaultPath()), expected);
}

} // namespace
