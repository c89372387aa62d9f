// The asset list: which file stands behind each picture handle, and the order they load in.
#include "world/pictures.h"

namespace skirmish {
namespace {

struct FrameSet {
    Pic first;
    const char* folder;
    const char* stem;
};

// assetPath picks a set by handle / 8, so the sets must stand in the order of their first frames
// in Pic.
constexpr std::array<FrameSet, 4> kFrameSets{{
    {Pic::puff0, "egysegek/puffancs/", "puff"},
    {Pic::kozkat0, "egysegek/kozkatona/", "kozkat"},
    {Pic::ellpuff0, "egysegek/ellpuffancs/", "ellpuff"},
    {Pic::ellkozkat0, "egysegek/ellkozkatona/", "ellkozkat"},
}};

// Same order as Pic from foepulet to kozkatIcon; assetPath indexes it by the distance from
// foepulet.
constexpr std::array<const char*, 16> kStillFiles{
    "epuletek/foepulet.bmp",    "epuletek/lakohaz.bmp",        "epuletek/laktanya.bmp",
    "epuletek/lezertorony.bmp", "epuletek/ellfoepulet.bmp",    "epuletek/elllakohaz.bmp",
    "epuletek/elllaktanya.bmp", "epuletek/elllezertorony.bmp", "ikonok/epitikon.bmp",
    "ikonok/lebontikon.bmp",    "ikonok/foepikon.bmp",         "ikonok/lakohazikon.bmp",
    "ikonok/laktanyaikon.bmp",  "ikonok/lezertoronyikon.bmp",  "ikonok/puffikon.bmp",
    "ikonok/kozkatikon.bmp",
};

}  // namespace

std::string assetPath(Pic pic) {
    const int n = static_cast<int>(pic);
    if (n < static_cast<int>(Pic::foepulet)) {
        // Handle 19 is set 2, frame 3: "egysegek/ellpuffancs/ellpuff3.bmp".
        const FrameSet& set = kFrameSets[static_cast<std::size_t>(n / 8)];
        return std::string(set.folder) + set.stem + std::to_string(n % 8) + ".bmp";
    }
    // map and panel have no file, and their offsets, 16 and 17, would lie past the end of
    // kStillFiles.
    if (pic >= Pic::map) return {};
    return kStillFiles[static_cast<std::size_t>(n - static_cast<int>(Pic::foepulet))];
}

bool isTransparent(Pic pic) {
    // One comparison is enough because Pic lists unit frames and buildings before the first icon.
    return pic < Pic::epitIcon;
}

std::array<Pic, kLoadedPictureCount> loadOrder() {
    std::array<Pic, kLoadedPictureCount> order{};
    std::size_t next = 0;
    // Gives puff0, kozkat0, ellpuff0, ellkozkat0, then frame 1 of each set, and so on: 32 entries,
    // which the 16 still pictures below bring to exactly 48.
    for (int k = 0; k < 8; ++k)
        for (const FrameSet& set : kFrameSets)
            order[next++] = frameOf(set.first, k);
    for (int p = static_cast<int>(Pic::foepulet); p < static_cast<int>(Pic::map); ++p)
        order[next++] = static_cast<Pic>(p);
    return order;
}

}  // namespace skirmish
