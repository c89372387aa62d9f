// The texts' table.
#include "world/texts.h"

#include <array>

namespace skirmish {
namespace {

struct Row {
    Text id;
    std::string_view name, hu, en;
};

constexpr Row kTexts[] = {
    {Text::exitButton, "exitButton", "Esc: X", "Esc: X"},
    {Text::confirmCaption, "confirmCaption", "Megerősítés", "Confirmation"},
    {Text::confirmQuestion, "confirmQuestion", "Biztosan ki akarsz lépni?",
     "Are you sure you want to exit?"},
    {Text::yes, "yes", "Igen", "Yes"},
    {Text::no, "no", "Nem", "No"},
    {Text::victory, "victory", "Győzelem!", "Victory!"},
    {Text::lost, "lost", "Vesztettél...", "You lost..."},
    {Text::noTownHall, "noTownHall", "Nincs városházád", "You have no town hall"},
    {Text::paused, "paused", "Szünet", "Paused"},
    {Text::speed, "speed", "Sebesség: ", "Speed: "},
    {Text::recordingLost, "recordingLost", "A felvétel nem írható, a meccs nem kerül bele: ",
     "The recording cannot be written; the match is not being saved: "},
    {Text::replay, "replay", "Visszajátszás ", "Replay "},
    {Text::replayEnded, "replayEnded", "  vége", "  ended"},
    {Text::replayPaused, "replayPaused", "  szünet", "  paused"},
    {Text::resuming, "resuming", "A felvétel visszajátszása, hogy folytathasd",
     "Replaying the recording to pick the match up"},
    {Text::reading, "reading", "A felvétel beolvasása", "Reading the recording"},
    {Text::jumping, "jumping", "Előreugrás a visszajátszásban", "Running the replay ahead"},
    {Text::escCancel, "escCancel", "Esc: mégse", "Esc: cancel"},
    {Text::queueFull, "queueFull", "tele", "full"},
    {Text::summaryTime, "summaryTime", "Meccsidő", "Match time"},
    {Text::summarySides, "summarySides", "te / a gép", "you / computer"},
    {Text::summaryTrained, "summaryTrained", "Kiképzett egységek", "Units trained"},
    {Text::summaryUnitsLost, "summaryUnitsLost", "Elvesztett egységek", "Units lost"},
    {Text::summaryBuilt, "summaryBuilt", "Felépített épületek", "Buildings built"},
    {Text::summaryBuildingsLost, "summaryBuildingsLost", "Elvesztett épületek", "Buildings lost"},
    {Text::hintSelectWorkers, "hintSelectWorkers",
     "Jelöld ki a két munkásodat: húzz keretet köréjük, vagy kattints mindkettőre",
     "Select your two workers: drag a box round them, or click each"},
    {Text::hintBuildTownHall, "hintBuildTownHall",
     "Kattints az alapra (a Home megmutatja), hogy felépítsék a városházádat",
     "Click the foundation (Home shows it) to build your town hall"},
    {Text::hintBuildBarracks, "hintBuildBarracks",
     "Építs laktanyát: egy munkás, a kalapács, a laktanya, majd egy szabad hely",
     "Build a barracks: a worker, the hammer, the barracks, then a free place"},
    {Text::hintTrainPrivates, "hintTrainPrivates",
     "Képezz közkatonákat: kattints a laktanyára, majd a közkatona ikonjára",
     "Train privates: click the barracks, then the private's icon"},
    {Text::hintAttack, "hintAttack",
     "Támadj: jelöld ki a közkatonáidat, és kattints a gép tornyára vagy laktanyájára",
     "Attack: select your privates and click the computer's tower or barracks"},
    {Text::hintHide, "hintHide", "(H: tippek ki/be)", "(H: hints off/on)"},
    {Text::pageKeys, "pageKeys",
     "Nyilak: görgetés · P szünet · − + sebesség · F1 súgó · Esc kilépés",
     "Arrows scroll · P pause · − + speed · F1 help · Esc quit"},
    {Text::pageKeysTouch, "pageKeysTouch",
     "Húzás: görgetés · hosszan nyomva: jobb kattintás · két ujjal koppintás vagy ✕: kijelölés "
     "törlése · ▢ majd húzás: kijelölés kerettel",
     "Drag to scroll · long press: right click · two-finger tap or ✕: deselect · ▢ then drag: "
     "select by a box"},
    {Text::pageThisRecording, "pageThisRecording", "a meccs felvétele", "this match's recording"},
    {Text::pageWatchRecording, "pageWatchRecording", "felvétel megnézése", "watch a recording"},
    {Text::pageSavedMatches, "pageSavedMatches", "mentett meccsek", "saved matches"},
    {Text::pageMatchOver, "pageMatchOver", "A meccsnek vége.", "The match is over."},
    {Text::pageVictory, "pageVictory", "Győzelem!", "Victory!"},
    {Text::pageLost, "pageLost", "Vesztettél.", "You lost."},
    {Text::pagePlayAgain, "pagePlayAgain", "Új meccs", "Play again"},
    {Text::pageDownloadRecording, "pageDownloadRecording", "A felvétel letöltése",
     "Download the recording"},
    {Text::pageLastMatches, "pageLastMatches",
     "Az utolsó meccseid (ebben a böngészőben):", "Your last matches (kept in this browser):"},
    {Text::pageWatch, "pageWatch", "megnézés", "watch"},
    {Text::pageDownload, "pageDownload", "letöltés", "download"},
    {Text::pageCannotWatch, "pageCannotWatch",
     "Ez a felvétel nem nézhető meg: ", "This recording cannot be watched: "},
    {Text::pageStoppedWatching, "pageStoppedWatching", "Abbahagytad a nézést.",
     "You stopped watching."},
    {Text::pageKeptMatches, "pageKeptMatches",
     "Ebben a böngészőben tárolt meccsek:", "Matches kept in this browser:"},
    {Text::pageClose, "pageClose", "Bezárás", "Close"},
    {Text::pageFullScreen, "pageFullScreen", "teljes képernyő", "full screen"},
    {Text::pagePause, "pagePause", "Szünet (P)", "Pause (P)"},
    {Text::pageSlower, "pageSlower", "Lassabban (−)", "Slower (−)"},
    {Text::pageFaster, "pageFaster", "Gyorsabban (+)", "Faster (+)"},
    {Text::pageHelp, "pageHelp", "Súgó (F1)", "Help (F1)"},
    {Text::pageHome, "pageHome", "A városházához (Home)", "To the town hall (Home)"},
    {Text::pageAlert, "pageAlert", "A legutóbbi riasztáshoz (szóköz)",
     "To the latest alert (Space)"},
    {Text::pageQuit, "pageQuit", "Kilépés (Esc)", "Quit (Esc)"},
    {Text::pageDeselect, "pageDeselect", "Kijelölés törlése", "Deselect"},
    {Text::pageBoxSelect, "pageBoxSelect", "A következő húzás kijelöl", "The next drag selects"},
    {Text::cardChoose, "cardChoose",
     "Építs városházát és laktanyát, képezz közkatonákat, és pusztítsd el a gép bázisát.",
     "Build a town hall and a barracks, train privates, and pull the computer's base down."},
    {Text::cardEasy, "cardEasy", "Könnyű", "Easy"},
    {Text::cardNormal, "cardNormal", "Normál", "Normal"},
    {Text::cardHard, "cardHard", "Nehéz", "Hard"},
    {Text::cardLanguage, "cardLanguage", "English", "Magyar"},
    {Text::pageHints, "pageHints", "Tippek ki/be (H)", "Hints off/on (H)"},
};
static_assert(std::size(kTexts) == static_cast<std::size_t>(Text::count));

constexpr bool inOrder() {
    for (std::size_t k = 0; k < std::size(kTexts); ++k)
        if (static_cast<std::size_t>(kTexts[k].id) != k) return false;
    return true;
}
static_assert(inOrder(), "the table's rows are in the order of Text");

// The words an override puts in a cell (none while its data is null).
std::string_view overridden[std::size(kTexts)][2];

std::string_view& overrideOf(Text t, uint8_t language) {
    return overridden[static_cast<std::size_t>(t)][language == 0 ? 0 : 1];
}

}  // namespace

std::string_view text(Text t, uint8_t language) {
    if (const std::string_view o = overrideOf(t, language); o.data() != nullptr) return o;
    const Row& r = kTexts[static_cast<std::size_t>(t)];
    return language == 0 ? r.hu : r.en;
}

TextOverride::TextOverride(Text t, uint8_t language, std::string_view words)
    : t_(t), language_(language), before_(overrideOf(t, language)) {
    overrideOf(t, language) = words.data() ? words : std::string_view("", 0);
}
TextOverride::~TextOverride() {
    overrideOf(t_, language_) = before_;
}

std::string_view decidedCaption(Outcome outcome, uint8_t language) {
    // As the rules of version 1 wrote them, byte for byte.
    static constexpr std::string_view kWon[] = {"Győzelem!", "Victory!"};
    static constexpr std::string_view kLost[] = {"Vesztettél...", "You lost..."};
    if (language > 1 || outcome == Outcome::undecided) return {};
    return (outcome == Outcome::lost ? kLost : kWon)[language];
}

std::string_view textName(Text t) {
    return kTexts[static_cast<std::size_t>(t)].name;
}

}  // namespace skirmish
