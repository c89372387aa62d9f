// Writes the rows of the text table that the page shows before its module is there (the exit
// button's caption, drawn ahead to warm the font, and what is said when the game cannot start)
// as a script for the page: const PAGE_TEXTS = {name: [Hungarian, English], ...}; and the
// smallest screen a match is played on, which the page needs before its module too:
// const PAGE_SMALLEST_SCREEN = {w: W, h: H};
//   page_texts FILE
#include <cstdio>
#include <string>

#include "programs/options.h"
#include "world/texts.h"

namespace {

using skirmish::Text;

std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return std::fputs("usage: page_texts FILE\n", stderr), 2;
    std::string js =
        "// Made by tools/page_texts from the game's text table: the page's words before its "
        "module is there.\nconst PAGE_TEXTS = {\n";
    for (Text t :
         {Text::exitButton, Text::pageNeedsServer, Text::pageNoWebAssembly, Text::pageCannotStart})
        js += "  " + std::string(skirmish::textName(t)) + ": [" + quoted(skirmish::text(t, 0)) +
              ", " + quoted(skirmish::text(t, 1)) + "],\n";
    js += "};\nconst PAGE_SMALLEST_SCREEN = {w: " + std::to_string(skirmish::kMinGameScreenW) +
          ", h: " + std::to_string(skirmish::kMinGameScreenH) + "};\n";
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(js.data(), 1, js.size(), f) != js.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
