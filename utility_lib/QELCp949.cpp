#include "utility_lib/QELCp949.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace qel {

std::string Cp949(std::string_view utf8)
{
    iconv_t cd = iconv_open("CP949", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("CP949 converter not available");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1) || inLeft != 0)
        throw std::runtime_error("text has no code page 949 form");
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace qel
