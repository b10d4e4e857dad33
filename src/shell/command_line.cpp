#include "shell/command_line.h"

#include "console/console_state.h"
#include "console/format_text.h"
#include "console/text.h"
#include "panels/product_texts.h"
#include "platform/pc.h"
#include "shell/menu_state.h"

void print_text(const char* text) {
    write_stdout(text, text_length(text));
}

void print_usage() {
    print_text("\n\n");
    format_text(text_scratch, kTextScratchSize, "%s%s", kProductTitle, kProductVersion);
    print_text(text_scratch);
    format_text(text_scratch, kTextScratchSize, "\n%s\n\n", kMakerCopyrightLine);
    print_text(text_scratch);
    print_text("usage  : KORVEDIA [/B] [/?]\n");
    print_text("options: /B = Set black and white menu colour\n");
    print_text("         /? = Display this help screen\n");
    print_text("\n\n");
}

// Only the second character of an option is looked at, so /Bxyz selects
// black and white too; every other option, a lone - or / among them, shows
// the usage before the screen is touched.
static int is_black_and_white_option(const char* argument) {
    return argument[1] == 'B' || argument[1] == 'b';
}

int command_line_shows_usage(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument[0] != '-' && argument[0] != '/') continue;
        if (!is_black_and_white_option(argument)) return 1;
    }
    return 0;
}

void parse_command_line(int argc, const char* const* argv) {
    if (command_line_shows_usage(argc, argv)) {
        print_usage();
        end_process(kExitCode);
    }
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if ((argument[0] == '-' || argument[0] == '/') && is_black_and_white_option(argument)) {
            black_and_white = 1;
        }
    }
}
