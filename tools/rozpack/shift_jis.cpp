#include "tools/rozpack/shift_jis.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace rozpack {
namespace {

struct IconvCloser {
    void operator()(iconv_t* descriptor) const
    {
        iconv_close(*descriptor);
        delete descriptor;
    }
};

} // namespace

Result<std::string> utf8_to_shift_jis(const std::string& utf8)
{
    const iconv_t opened = iconv_open("CP932", "UTF-8");
    if (opened == iconv_t(-1))
        return Failure{"the system has no UTF-8 to CP932 converter"};
    std::unique_ptr<iconv_t, IconvCloser> descriptor(new iconv_t(opened));

    std::string out(utf8.size() * 2 + 4, '\0');  // a Shift-JIS character is never longer than its UTF-8
    char* input = const_cast<char*>(utf8.data());
    size_t input_left = utf8.size();
    char* output = out.data();
    size_t output_left = out.size();
    if (iconv(*descriptor, &input, &input_left, &output, &output_left) == size_t(-1)) {
        const size_t at = utf8.size() - input_left;
        return Failure{errno == EILSEQ ? "byte " + std::to_string(at) +
                                             " starts a character with no Shift-JIS form"
                                       : "the text ends inside a UTF-8 character"};
    }
    out.resize(out.size() - output_left);
    return out;
}

} // namespace rozpack
