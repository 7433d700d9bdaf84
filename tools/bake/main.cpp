// halvo-bake: draws every sprite of the game with Cairo into the texture atlas the game
// loads, and makes preview sheets for checking the art by eye.
//
//   halvo-bake OUTDIR                         atlas0.png ... and atlas.txt into OUTDIR
//   halvo-bake --sheet OUT.png [SCALE]        every sprite, named
//   halvo-bake --clips OUT.png [SCALE]        every class's looks at chosen frames
//   halvo-bake --strip CLASS FROM TO OUT.png [SCALE]
//   halvo-bake --scene OUT.png [SCALE]        a sample stage on the whole canvas
//   halvo-bake --menu OUT.png [SCALE]         the select screen as laid out
//   halvo-bake --icons OUTDIR NAME            the application icon: NAME-48.png ... NAME.svg

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "atlas_writer.h"
#include "icon_writer.h"
#include "preview.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: halvo-bake OUTDIR\n"
                 "       halvo-bake --sheet|--clips|--scene|--menu OUT.png [SCALE]\n"
                 "       halvo-bake --strip CLASS FROM TO OUT.png [SCALE]\n"
                 "       halvo-bake --icons OUTDIR NAME\n");
    return 2;
}

double scaleArg(int argc, char** argv, int at, double fallback) {
    return argc > at ? std::atof(argv[at]) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace halvo::bake;
    if (argc < 2) return usage();
    std::string mode = argv[1], error;
    bool ok = false;
    if (mode == "--sheet" && argc >= 3) {
        ok = writeSpriteSheet(argv[2], scaleArg(argc, argv, 3, 2), error);
    } else if (mode == "--clips" && argc >= 3) {
        ok = writeClipSheet(argv[2], scaleArg(argc, argv, 3, 2), error);
    } else if (mode == "--scene" && argc >= 3) {
        ok = writeScene(argv[2], scaleArg(argc, argv, 3, 1), error);
    } else if (mode == "--menu" && argc >= 3) {
        ok = writeMenu(argv[2], scaleArg(argc, argv, 3, 1), error);
    } else if (mode == "--icons" && argc == 4) {
        ok = writeIcons(argv[2], argv[3], error);
    } else if (mode == "--strip" && argc >= 6) {
        ok = writeStrip(argv[5], argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                        scaleArg(argc, argv, 6, 2), error);
    } else if (mode.rfind("--", 0) != 0 && argc == 2) {
        ok = writeAtlas(mode, error);
    } else {
        return usage();
    }
    // Cairo's and fontconfig's caches go too (the hints' words are drawn with a system
    // font), so that a leak checker sees only what the tool itself kept.
    cairo_debug_reset_static_data();
    FcFini();
    if (!ok) {
        std::fprintf(stderr, "halvo-bake: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
