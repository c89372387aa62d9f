// The texts' table.
#include "world/texts.h"

#include <array>

namespace skirmish {
namespace {

// One text of the game in both languages, tied to its Text value. The rows below are
// aggregate-initialised by position, so the order of these members is part of the table's format.
// All three words are of the same type, so swapping hu and en here would still compile and would
// quietly swap the two languages in every row.
struct Row {
    // Lookups go by position and don't read this field. It is there for inOrder(), which compares
    // it with the row's position at compile time, so that a row put in the wrong place stops the
    // build instead of showing another row's words.
    Text id;
    // The name is the same in both languages and is what textName() hands out; hu answers for
    // language 0 and en for every other number. Each is a view of a string literal, whose
    // characters last as long as the program, so a view taken from a row may be kept without
    // copying it.
    std::string_view name, hu, en;
};

// The position of a row is the numeric value of its id, so a new text needs its enumerator and its
// row at the same place. Words in braces are marks for filled(); they are matched letter for
// letter, so {Click} and {click} are two marks, and each language may place or repeat them as its
// grammar needs. Long texts are adjacent literals joined with nothing between them, so the space
// at a break has to be inside the quotes. The cardLanguage row looks crossed but isn't: it names
// the language not in use, while languageName names the current one.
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
    {Text::progressTicks, "progressTicks", "{tick} / {last} tick", "tick {tick} of {last}"},
    {Text::msgLaterRules, "msgLaterRules",
     "a(z) „{word}” a(z) {since}. szabályváltozattal jött, ez a meccs a(z) {version}. szerint "
     "megy",
     "\"{word}\" came with rules {since}: this match plays by rules {version}"},
    {Text::queueFull, "queueFull", "tele", "full"},
    {Text::summaryTime, "summaryTime", "Meccsidő", "Match time"},
    {Text::summarySides, "summarySides", "te / a gép", "you / computer"},
    {Text::summaryTrained, "summaryTrained", "Kiképzett egységek", "Units trained"},
    {Text::summaryUnitsLost, "summaryUnitsLost", "Elvesztett egységek", "Units lost"},
    {Text::summaryBuilt, "summaryBuilt", "Felépített épületek", "Buildings built"},
    {Text::summaryBuildingsLost, "summaryBuildingsLost", "Elvesztett épületek", "Buildings lost"},
    {Text::hintSelectWorkers, "hintSelectWorkers",
     "Jelöld ki a munkásaidat: húzz keretet köréjük, vagy kattints mindegyikre",
     "Select your workers: drag a box round them, or click each"},
    {Text::hintBuildTownHall, "hintBuildTownHall",
     "Most a városháza: {click} az alapjára (a Home megmutatja), a kijelölt munkások felépítik",
     "Now the town hall: {click} its foundation (Home shows it), and the selected workers build "
     "it"},
    {Text::hintBuildBarracks, "hintBuildBarracks",
     "{Click} a laktanya alapjára: a kijelölt munkások felépítik",
     "{Click} the barracks' foundation: the selected workers build it up"},
    {Text::hintTrainPrivates, "hintTrainPrivates",
     "{Click} a közlegény ikonjára, ahány közlegényt sorba állítanál ({wanted}-cal támadj)",
     "{Click} the private's icon once for each private to queue (attack with {wanted})"},
    {Text::hintAttack, "hintAttack",
     "{army} közlegény: támadj! Az A mindet kijelöli, aztán kattints a gép legközelebbi "
     "közlegényére; ha már nincs, a tornyára és a laktanyájára",
     "{army} privates: attack! A selects them all, then click the computer's nearest private; "
     "when none is left, its tower and its barracks"},
    {Text::hintHide, "hintHide", "(H: tippek ki/be · L: in English)",
     "(H: hints off/on · L: magyarul)"},
    {Text::hintSelectWorkersTouch, "hintSelectWorkersTouch",
     "Jelöld ki a munkásaidat: koppints a ▢ gombra, és húzz keretet köréjük",
     "Select your workers: tap ▢, then drag a box round them"},
    {Text::hintBuildTownHallTouch, "hintBuildTownHallTouch",
     "Most a városháza: koppints az alapjára (a ⌂ megmutatja), a kijelölt munkások felépítik",
     "Now the town hall: tap its foundation (⌂ shows it), and the selected workers build it"},
    {Text::hintAttackTouch, "hintAttackTouch",
     "{army} közlegény: támadj! Az A gomb mindet kijelöli, aztán koppints a gép legközelebbi "
     "közlegényére; ha már nincs, a tornyára és a laktanyájára",
     "{army} privates: attack! The A button selects them all, then tap the computer's nearest "
     "private; when none is left, its tower and its barracks"},
    {Text::hintBarracksGoing, "hintBarracksGoing",
     "A munkásaid építik a laktanyát: a sávja mutatja, hol tartanak",
     "Your workers are building the barracks: its bar shows how far they are"},
    {Text::hintPrivatesTraining, "hintPrivatesTraining",
     "Közlegények képzése ({army} / {wanted}): tarts néhányat sorban, az ikon mutatja, hányat",
     "Privates in training ({army} of {wanted}): keep a few queued; the icon shows how many"},
    {Text::hintSlowDown, "hintSlowDown",
     "Támad a gép: a − lassítja a játékot, a P megállítja (parancsot adni akkor is lehet)",
     "The computer attacks: − slows the game, P pauses it (orders still work)"},
    {Text::hintSlowDownTouch, "hintSlowDownTouch",
     "Támad a gép: a − gomb lassítja a játékot, a ❚❚ megállítja (parancsot adni akkor is lehet)",
     "The computer attacks: the − button slows the game, ❚❚ pauses it (orders still work)"},
    {Text::hintOpenBuildMenu, "hintOpenBuildMenu",
     "Először egy laktanya, ott, ahol a munkásaid állnak: {click} a kalapácsra a panelen",
     "A barracks first, where your workers stand: {click} the hammer on the panel"},
    {Text::hintChooseBarracks, "hintChooseBarracks",
     "{Click} a laktanya ikonjára (a harmadik a panelen)",
     "{Click} the barracks' icon (the third on the panel)"},
    {Text::hintPlaceBarracks, "hintPlaceBarracks",
     "{Click} egy szabad helyre a munkásaid mellett: oda kerül a laktanya alapja",
     "{Click} a free place beside your workers: the barracks' foundation goes there"},
    {Text::hintOpenBarracks, "hintOpenBarracks",
     "Képezz közlegényeket: {click} a laktanyára, majd a közlegény ikonjára",
     "Train privates: {click} the barracks, then the private's icon"},
    {Text::hintOpenTownHall, "hintOpenTownHall",
     "Nincs munkásod: {click} a városházára, majd a munkás ikonjára",
     "No worker left: {click} your town hall, then the worker's icon"},
    {Text::hintTrainWorker, "hintTrainWorker", "Nincs munkásod: {click} a munkás ikonjára",
     "No worker left: {click} the worker's icon to train one"},
    {Text::hintWorkerTraining, "hintWorkerTraining",
     "A városháza munkást képez: a sávja mutatja, hol tart",
     "The town hall is training a worker: its bar shows how far it is"},
    {Text::hintLetGo, "hintLetGo",
     "Kattints jobb gombbal a szabad terepre: elengedi a kijelölést és a lerakandó épületet",
     "Right-click open ground: it lets the selection and a building being placed go"},
    {Text::hintLetGoTouch, "hintLetGoTouch",
     "Koppints a ✕ gombra: elengedi a kijelölést és a lerakandó épületet",
     "Tap ✕: it lets the selection and a building being placed go"},
    {Text::hintRaidArmy, "hintRaidArmy",
     "Támad a gép: küldd rá a közlegényeidet (A, majd kattints az ellenségre), vagy a − "
     "lassítja a játékot, a P megállítja",
     "The computer attacks: send your privates (A, then click the enemy), or − slows the game, "
     "P pauses it"},
    {Text::hintRaidArmyTouch, "hintRaidArmyTouch",
     "Támad a gép: küldd rá a közlegényeidet (A, majd koppints az ellenségre), vagy a − gomb "
     "lassítja a játékot, a ❚❚ megállítja",
     "The computer attacks: send your privates (A, then tap the enemy), or the − button slows "
     "the game, ❚❚ pauses it"},
    {Text::hintClick, "hintClick", "kattints", "click"},
    {Text::hintTap, "hintTap", "koppints", "tap"},
    {Text::hintTwice, "hintTwice", " (ki van jelölve: {click} rá kétszer)",
     " (it is selected: {click} it twice, the first {click} lets it go)"},
    {Text::helpHintsBack, "helpHintsBack",
     "A tippek az első győzelmed óta nem látszanak: a H visszahozza őket.",
     "The hints are off since your first win: H brings them back."},
    {Text::buildingReady, "buildingReady", "Elkészült: {name}", "{name} is ready"},
    {Text::helpKeysArmy, "helpKeysArmy", "A: az egész sereged (minden közlegényed) kijelölése.",
     "A: select your whole army (every private)."},
    {Text::helpGuard, "helpGuard",
     "Ezen a szinten a tétlen közlegényeid maguktól megtámadják a közeli ellenséget.",
     "In this match your idle privates go for a nearby enemy by themselves."},
    {Text::helpKeysAttack, "helpKeysAttack",
     "T, majd kattintás a terepen: a kijelöltek odamennek, és útközben megtámadják a közeli "
     "ellenséget.",
     "T, then a click on the ground: the selected units go there and fight any enemy near "
     "the way."},
    {Text::helpScrolling, "helpScrolling",
     "A nézet addig görgetődik, amíg egy nyilat nyomva tartasz, vagy a mutató a képernyő "
     "szélén áll.",
     "The view scrolls for as long as you hold an arrow key or rest the pointer at the "
     "screen's edge."},
    {Text::helpRally, "helpRally",
     "Kattintás a terepen, míg csak a városháza vagy a laktanya van kijelölve: oda mennek az "
     "ott képzett egységek.",
     "A click on the ground while only the town hall or barracks is selected: what it trains "
     "goes there."},
    {Text::helpMapOver, "helpMapOver",
     "Tab: a térkép a csatatér fölött (ezen a keskeny képernyőn a panelen nem fér el).",
     "Tab: the map over the battlefield (on this narrow screen the panel has no room for it)."},
    {Text::helpTouch, "helpTouch",
     "Koppintás: kijelölés, parancs, ikon; hosszan nyomva: elvetés; húzás: görgetés; ▢, majd "
     "húzás: kijelölés kerettel; ✕ vagy két ujjal koppintás: a kijelölés törlése.",
     "Tap: select, order, icon; long press: cancel; drag: scroll; ▢, then a drag: select in a "
     "box; ✕ or a two-finger tap: deselect."},
    {Text::helpTouchButtons, "helpTouchButtons",
     "❚❚: szünet (parancsot adni akkor is lehet); − és +: sebesség; ⌂: a városházához; !: a "
     "legutóbbi riasztáshoz; H: tippek ki/be; Esc: kilépés.",
     "❚❚: pause (orders still work); − and +: speed; ⌂: to the town hall; !: to the latest "
     "alert; H: hints on/off; Esc: quit."},
    {Text::helpTouchGroups, "helpTouchGroups",
     "#: az 1..9 csoportok (koppintás kijelöli, rajta tartott ujj megjegyzi a kijelölést); a "
     "térképre koppintva oda ugrik, a ◫ a csatatér fölött mutatja; ⇱: teljes képernyő.",
     "#: the groups 1..9 (a tap selects one, a finger held on it keeps the selection as it); a "
     "tap on the map goes there, ◫ shows it over the battlefield; ⇱: full screen."},
    {Text::helpTouchAttack, "helpTouchAttack",
     "T, majd koppintás a terepen: a kijelöltek odamennek, és útközben megtámadják a közeli "
     "ellenséget.",
     "T, then a tap on the ground: the selected units go there and fight any enemy near the "
     "way."},
    {Text::helpTouchRally, "helpTouchRally",
     "Koppintás a terepen, míg csak a városháza vagy a laktanya van kijelölve: oda mennek az "
     "ott képzett egységek.",
     "A tap on the ground while only the town hall or barracks is selected: what it trains "
     "goes there."},
    {Text::helpTitleTouch, "helpTitleTouch",
     "Súgó (?: vissza a játékhoz; amíg nyitva van, a játék áll)",
     "Help (?: back to the game; the game waits while it is open)"},
    {Text::helpKeysBars, "helpKeysBars", "Alt: minden életpontsáv.", "Alt: every health bar."},
    {Text::helpPageKeys, "helpPageKeys",
     "{page}/{pages}. oldal · ↓, szóköz vagy kattintás: a következő · ↑: az előző",
     "Page {page} of {pages} · ↓, Space or a click: the next · ↑: the one before"},
    {Text::helpPageTouch, "helpPageTouch", "{page}/{pages}. oldal · koppintás: a következő",
     "Page {page} of {pages} · a tap: the next"},
    {Text::pageKeys, "pageKeys",
     "Nyilak: görgetés · P szünet · − + sebesség · F1 súgó · Esc kilépés",
     "Arrows scroll · P pause · − + speed · F1 help · Esc quit"},
    {Text::pageKeysTouch, "pageKeysTouch",
     "Húzás: görgetés · hosszan nyomva: jobb kattintás · két ujjal koppintás vagy ✕: kijelölés "
     "törlése · ▢: a húzás kerettel jelöl ki (újra ▢: görget)",
     "Drag to scroll · long press: right click · two-finger tap or ✕: deselect · ▢: drags "
     "select by a box (▢ again: they scroll)"},
    {Text::pageThisRecording, "pageThisRecording", "a meccs felvétele", "this match's recording"},
    {Text::pageWatchRecording, "pageWatchRecording", "felvétel megnézése", "watch a recording"},
    {Text::pageSavedMatches, "pageSavedMatches", "mentett meccsek", "saved matches"},
    {Text::pageMatchOver, "pageMatchOver", "A meccsnek vége.", "The match is over."},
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
    {Text::pageHelpTouch, "pageHelpTouch", "Súgó", "Help"},
    {Text::pageHome, "pageHome", "A városházához (Home)", "To the town hall (Home)"},
    {Text::pageAlert, "pageAlert", "A legutóbbi riasztáshoz (szóköz)",
     "To the latest alert (Space)"},
    {Text::pageQuit, "pageQuit", "Kilépés (Esc)", "Quit (Esc)"},
    {Text::pageDeselect, "pageDeselect", "Kijelölés törlése", "Deselect"},
    {Text::pageBoxSelect, "pageBoxSelect", "Húzással kijelölés (újra koppintva ki)",
     "Drags select (tap again to stop)"},
    {Text::pageMap, "pageMap", "A térkép a csatatér fölött (Tab)",
     "The map over the battlefield (Tab)"},
    {Text::pageArmy, "pageArmy", "Az egész sereg (A)", "The whole army (A)"},
    {Text::pageAttack, "pageAttack", "Támadva oda, ahová koppintasz (T)",
     "Attack-move where you tap next (T)"},
    {Text::pageGroups, "pageGroups",
     "Csapatok: koppintva kijelöl, hosszan nyomva megjegyzi a kijelölést",
     "Groups: tap to select one, hold to keep the selection as it"},
    {Text::cardChoose, "cardChoose",
     "Építs laktanyát ott, ahol a munkásaid állnak, aztán városházát, képezz közlegényeket, és "
     "pusztítsd el a gép bázisát.",
     "Build a barracks where your workers stand, then the town hall, train privates, and pull the "
     "computer's base down."},
    {Text::cardBeginner, "cardBeginner", "Kezdő", "Beginner"},
    {Text::cardEasy, "cardEasy", "Könnyű", "Easy"},
    {Text::cardNormal, "cardNormal", "Normál", "Normal"},
    {Text::cardHard, "cardHard", "Nehéz", "Hard"},
    {Text::cardLanguage, "cardLanguage", "English", "Magyar"},
    {Text::cardWatch, "cardWatch", "Felvétel megnézése", "Watch a recording"},
    {Text::cardKept, "cardKept", "Az itt játszott meccseid, a legutóbbi elöl ({folder}):",
     "Your matches played here, the latest first ({folder}):"},
    {Text::cardKeptWon, "cardKeptWon", "győzelem, {time}", "won in {time}"},
    {Text::cardKeptLost, "cardKeptLost", "vereség, {time}", "lost in {time}"},
    {Text::cardKeptLeft, "cardKeptLeft", "félbehagyva, {time}", "left at {time}"},
    {Text::cardNoneKept, "cardNoneKept", "Még nincs itt játszott meccs.",
     "No match has been played here yet."},
    {Text::cardDrop, "cardDrop", "Bármely felvételt megnézhetsz: húzd az ablakra.",
     "To watch any recording, drop its file on the window."},
    {Text::cardBack, "cardBack", "Vissza (Esc)", "Back (Esc)"},
    {Text::pageHints, "pageHints", "Tippek ki/be (H)", "Hints off/on (H)"},
    {Text::pageStorageFull, "pageStorageFull",
     "A böngésző nem tárol többet: ebből a meccsből csak {time}-ig tartó része van eltéve. "
     "A felvétele letöltve egészben megmarad, vagy helyet csinálhatsz a legrégebbi tárolt "
     "meccseid törlésével.",
     "The browser keeps no more: this match is kept only up to {time}. Download its recording "
     "to keep it whole, or make room by dropping your oldest kept matches."},
    {Text::pageStorageFullNone, "pageStorageFullNone",
     "A böngésző nem tárol többet: ez a meccs nincs eltéve benne. A felvétele letöltve "
     "megmarad, vagy helyet csinálhatsz a legrégebbi tárolt meccseid törlésével.",
     "The browser keeps no more: this match is not kept in it. Download its recording to keep "
     "it, or make room by dropping your oldest kept matches."},
    {Text::pageStorageDrop, "pageStorageDrop", "A legrégebbi tárolt meccsek törlése",
     "Drop the oldest kept matches"},
    {Text::pageStorageKeptAgain, "pageStorageKeptAgain",
     "A meccs újra el van téve a böngészőben (törölt régebbi meccsek: {dropped}).",
     "The match is kept in the browser again (older matches dropped: {dropped})."},
    {Text::pageStorageStillFull, "pageStorageStillFull",
     "Nincs több törölhető tárolt meccs (törölve: {dropped}), és a böngésző most sem tárol "
     "többet: a meccset a felvétele letöltésével tarthatod meg.",
     "No kept match is left to drop ({dropped} dropped), and the browser still keeps no more: "
     "download this match's recording to keep it."},
    {Text::pageRowsSetAside, "pageRowsSetAside",
     "{rows}: ezek a tárolt meccsek nem olvashatók, ezért félre vannak téve (nem látszanak, "
     "de nincsenek törölve).",
     "{rows}: these kept matches cannot be read, so they are set aside (not shown, not "
     "dropped)."},
    {Text::pageStorageRefused, "pageStorageRefused",
     "A böngésző nem tárolta el ezt a meccset ({why}): a felvétele letöltve megmarad.",
     "The browser did not keep this match ({why}): download its recording to keep it."},
    {Text::pageScreenCapped, "pageScreenCapped",
     "A felvétel {w}x{h} képpontos képernyője nagyobb annál, amit az oldal megjelenít: "
     "kicsinyítve, {shown} méretben látszik.",
     "The recording's {w}x{h} screen is larger than the page shows: it is drawn scaled down, "
     "at {shown}."},
    {Text::iconBuild, "iconBuild", "Építés", "Building"},
    {Text::iconDemolish, "iconDemolish", "Lebontás", "Demolition"},
    {Text::nameTownHall, "nameTownHall", "Városháza", "Town hall"},
    {Text::nameHouse, "nameHouse", "Ház", "House"},
    {Text::nameBarracks, "nameBarracks", "Laktanya", "Barracks"},
    {Text::nameLaserTower, "nameLaserTower", "Lézer torony", "Laser tower"},
    {Text::nameWorker, "nameWorker", "Munkás", "Worker"},
    {Text::namePrivate, "namePrivate", "Közlegény", "Private"},
    {Text::helpTitle, "helpTitle",
     "Súgó (F1 vagy Esc: vissza a játékhoz; amíg nyitva van, a játék áll)",
     "Help (F1 or Esc: back to the game; the game waits while it is open)"},
    {Text::helpTitleCard, "helpTitleCard", "Súgó (F1 vagy Esc: vissza a kezdőlapra)",
     "Help (F1 or Esc: back to the start card)"},
    {Text::helpGoal, "helpGoal",
     "Cél: pusztítsd el a számítógép minden egységét és épületét. Ha neked nem marad egy sem, "
     "vesztettél.",
     "Goal: destroy every unit and building of the computer's. If you have none left, you lose."},
    {Text::helpNoResources, "helpNoResources",
     "Nincs gyűjtendő nyersanyag: az egységek és az épületek csak időbe kerülnek.",
     "There are no resources to gather: units and buildings cost only time."},
    {Text::helpUnit, "helpUnit",
     "{name}: {hp} életpont, {speed} képpont/mp, sebzés {damage} ütésenként; {does}",
     "{name}: {hp} hit points, {speed} pixels/s, damage {damage} a hit; {does}"},
    {Text::helpBuilding, "helpBuilding", "{name}: {hp} életpont, egy munkás {time} alatt építi fel",
     "{name}: {hp} hit points, one worker builds it in {time}"},
    {Text::helpWorkerDoes, "helpWorkerDoes", "épít, javít és bont",
     "builds, repairs and demolishes"},
    {Text::helpPrivateDoes, "helpPrivateDoes", "harcol", "fights"},
    {Text::helpTownHallDoes, "helpTownHallDoes", "munkást képez ({time})",
     "trains workers ({time})"},
    {Text::helpBarracksDoes, "helpBarracksDoes", "közlegényt képez ({time})",
     "trains privates ({time})"},
    {Text::helpHouseDoes, "helpHouseDoes",
     "nem képez semmit, csak áll: amíg egy épületed áll, nem vesztettél",
     "trains nothing, it only stands: while a building of yours stands you have not lost"},
    {Text::helpTowerDoes, "helpTowerDoes",
     "{range} képpontig lő, {damage} sebzés, utána {time} szünet",
     "fires up to {range} pixels, {damage} damage a hit, then waits {time}"},
    {Text::helpNewBuilding, "helpNewBuilding",
     "Minden új épület, a városháza alapja is, 1 életponttal kezd: egy munkás építi fel, addig a "
     "sávja mutatja, hol tart.",
     "Every new building, the town hall's foundation too, starts at 1 hit point: a worker builds "
     "it up, and its bar shows how far it is."},
    {Text::helpMouse, "helpMouse",
     "Bal klikk: kijelölés, parancs, ikon; húzás: téglalapos kijelölés; jobb klikk: elvetés.",
     "Left click: select, order, icon; drag: select in a rectangle; right click: cancel."},
    {Text::helpKeys, "helpKeys",
     "Nyilak: görgetés; L: nyelv; Esc: kilépés; P: szünet (parancsot adni akkor is lehet); - és "
     "+: sebesség.",
     "Arrows: scroll; L: language; Esc: quit; P: pause (orders still work); - and +: speed."},
    {Text::helpKeysViews, "helpKeysViews",
     "Home: a városházához; szóköz: a legutóbbi riasztáshoz; Ctrl+1..9: csoport megjegyzése, "
     "1..9: kijelölése, kétszer: odaugrás.",
     "Home: to the town hall; Space: to the latest alert; Ctrl+1..9: keep a group, 1..9: select "
     "it, twice: go there."},
    {Text::helpKeysAids, "helpKeysAids",
     "M: hang ki/be; H: tippek ki/be; Alt: életpontok; a térkép a panel jobb szélén: kattintva "
     "oda ugrik.",
     "M: sound on/off; H: hints on/off; Alt: health bars; the map at the panel's right end: click "
     "to go there."},
    {Text::helpSeconds, "helpSeconds", "{whole},{tenths} mp", "{whole}.{tenths} s"},
    {Text::linkRefused, "linkRefused", "A hivatkozásban: {given} – {why}. Helyette: {used}.",
     "In the link: {given} – {why}. Used instead: {used}."},
    {Text::linkRandomSeed, "linkRandomSeed", "véletlen mag", "a random seed"},
    {Text::languageName, "languageName", "magyar", "English"},
    {Text::pageNeedsServer, "pageNeedsServer",
     "A Skirmisht webszerverről kell megnyitni: a ./play --web kiszolgálja.",
     "Skirmish must be opened from a web server: ./play --web serves it."},
    {Text::pageNoWebAssembly, "pageNoWebAssembly",
     "Ez a böngésző nem tudja futtatni a Skirmisht: nincs benne WebAssembly.",
     "This browser cannot run Skirmish: it has no WebAssembly."},
    {Text::pageCannotStart, "pageCannotStart",
     "A Skirmish nem tudott elindulni: ", "Skirmish could not start: "},
    {Text::msgAtLine, "msgAtLine", "{line}. sor: {what}", "line {line}: {what}"},
    {Text::msgTakesValues, "msgTakesValues", "„{verb}”: {n} érték kell utána",
     "\"{verb}\" takes {n} values"},
    {Text::msgEndTakes, "msgEndTakes",
     "„end”: egy tick, egy hash és a véletlengenerátor húzásainak száma kell utána",
     "\"end\" takes a tick, a hash and the generator's draws"},
    {Text::msgNotTick, "msgNotTick", "„{word}” nem egy tick sorszáma",
     "\"{word}\" is not a tick number"},
    {Text::msgBeyondLongest, "msgBeyondLongest",
     "a(z) {tick}. tick túl van a leghosszabb meccsen ({most} tick: egy nap)",
     "tick {tick} is beyond the longest match ({most} ticks: one day)"},
    {Text::msgEndBeforeLast, "msgEndBeforeLast",
     "a záró sor tickje ({tick}) korábbi, mint az utolsó eseményé ({last})",
     "the end tick {tick} comes before the last event's tick {last}"},
    {Text::msgNotHash, "msgNotHash", "„{word}” nem 16 jegyű hexadecimális hash",
     "\"{word}\" is not a 16-digit hexadecimal hash"},
    {Text::msgNotDraws, "msgNotDraws", "„{word}” nem a húzások száma",
     "\"{word}\" is not a number of draws"},
    {Text::msgBeforeFirstEvent, "msgBeforeFirstEvent", "„{verb}”: az első esemény előtt a helye",
     "\"{verb}\" must come before the first event"},
    {Text::msgGivenTwice, "msgGivenTwice", "„{verb}” kétszer szerepel",
     "\"{verb}\" is given twice"},
    {Text::msgNotSeed, "msgNotSeed", "„{word}” nem 0 és 4294967295 közötti mag",
     "\"{word}\" is not a seed from 0 to 4294967295"},
    {Text::msgNotScreen, "msgNotScreen", "„{word}” nem képernyőméret (mint 1920x1080)",
     "\"{word}\" is not a screen size such as 1920x1080"},
    {Text::msgLanguageValue, "msgLanguageValue", "a language 0 (magyar) vagy 1 (angol) lehet",
     "language must be 0 (Hungarian) or 1 (English)"},
    {Text::msgDifficultyValue, "msgDifficultyValue",
     "a difficulty beginner, easy, normal vagy hard lehet",
     "difficulty must be beginner, easy, normal or hard"},
    {Text::msgOnOrOff, "msgOnOrOff", "a(z) {verb} on vagy off lehet", "{verb} must be on or off"},
    {Text::msgNotRules, "msgNotRules", "„{word}” nem szabályváltozat",
     "\"{word}\" is not a rules version"},
    {Text::msgNewerRules, "msgNewerRules",
     "a meccset a(z) {given}. szabályváltozat szerint játszották, ez a játék csak a(z) "
     "{first}–{last}. változatot ismeri: egy újabb Skirmish lejátssza",
     "the match was played by rules {given}, newer than this game's (it knows rules {first} to "
     "{last}): a newer Skirmish replays it"},
    {Text::msgControlCharacter, "msgControlCharacter", "nem szöveg (vezérlőkarakter van benne)",
     "not text (a control character)"},
    {Text::msgLineTooLong, "msgLineTooLong", "hosszabb {most} karakternél",
     "longer than {most} characters"},
    {Text::msgAfterEnd, "msgAfterEnd", "a záró sor után csak egy resume jöhet, az ő tickjén",
     "nothing may follow the end line but a resume at its tick"},
    {Text::msgNoEventAfterTick, "msgNoEventAfterTick", "a tick sorszáma után nincs esemény",
     "no event after the tick number"},
    {Text::msgTickBeforeLineAbove, "msgTickBeforeLineAbove",
     "a(z) {tick}. tick korábbi, mint a fölötte álló soré",
     "tick {tick} comes before the line above"},
    {Text::msgNoEvent, "msgNoEvent", "nincs esemény", "no event"},
    {Text::msgNoSuchFile, "msgNoSuchFile", "{path} nem olvasható: nincs ilyen fájl",
     "cannot read {path}: no such file"},
    {Text::msgNotRegularFile, "msgNotRegularFile", "{path} nem olvasható: nem közönséges fájl",
     "cannot read {path}: not a regular file"},
    {Text::msgCannotRead, "msgCannotRead", "{path} nem olvasható", "cannot read {path}"},
    {Text::msgNoSeedAndScreen, "msgNoSeedAndScreen",
     "a felvétel a magjával és a képernyőjével kezdődik",
     "a recording starts with its seed and screen"},
    {Text::msgUnknownEvent, "msgUnknownEvent", "ismeretlen esemény: „{verb}”",
     "unknown event \"{verb}\""},
    {Text::msgNotWholeNumber, "msgNotWholeNumber", "„{word}” nem {lo} és {hi} közötti egész szám",
     "\"{word}\" is not a whole number from {lo} to {hi}"},
    {Text::msgNotOneOf, "msgNotOneOf", "„{word}” nem {choices}", "\"{word}\" is not {choices}"},
    {Text::msgOr, "msgOr", " vagy ", " or "},
    {Text::msgButtonRefused, "msgButtonRefused", "a gomb left, right vagy middle lehet",
     "button must be left, right or middle"},
    {Text::msgAnswerRefused, "msgAnswerRefused", "a válasz yes vagy no lehet",
     "answer must be yes or no"},
    {Text::msgUnitKindRefused, "msgUnitKindRefused", "ismeretlen egységfajta: „{word}”",
     "unknown unit kind \"{word}\""},
    {Text::msgBuildingKindRefused, "msgBuildingKindRefused", "ismeretlen épületfajta: „{word}”",
     "unknown building kind \"{word}\""},
    {Text::msgSetRefused, "msgSetRefused", "a set után unit, building vagy world jön",
     "set takes unit, building or world"},
    {Text::msgGroupRefused, "msgGroupRefused", "egy csoportnak keep, select vagy show jár",
     "a group is kept, selected or shown"},
    {Text::msgNoSuchThing, "msgNoSuchThing", "nincs ilyen: {what} {index}",
     "there is no {what} {index}"},
    {Text::msgBeyondRules, "msgBeyondRules", "„{line}” kívül esik a szabályokon: {broken}",
     "\"{line}\" is beyond the rules: {broken}"},
    {Text::msgNotTrueOrFalse, "msgNotTrueOrFalse", "„{word}” nem true vagy false",
     "\"{word}\" is not true or false"},
    {Text::msgNotAngle, "msgNotAngle", "„{word}” nem 0 és 360 közötti szám",
     "\"{word}\" is not a number from 0 to 360"},
    {Text::msgUnknownValue, "msgUnknownValue", "ismeretlen érték: „{word}”",
     "unknown value \"{word}\""},
    {Text::msgCannotBeSet, "msgCannotBeSet", "nem állítható", "cannot be set"},
    {Text::msgUnknownField, "msgUnknownField", "ismeretlen mező: „{field}”",
     "unknown field \"{field}\""},
    {Text::msgReplayMatches, "msgReplayMatches", "a visszajátszás egyezik a felvétellel: {at}",
     "replay matches the recording: {at}"},
    {Text::msgReplayAt, "msgReplayAt", "{tick}. tick, hash {hash}", "tick {tick}, hash {hash}"},
    {Text::msgReplayDiffersHash, "msgReplayDiffersHash",
     "a visszajátszás eltér a felvételtől: a felvett hash {recorded}, a visszajátszott: {at}",
     "replay differs from the recording: recorded hash {recorded}, replayed {at}"},
    {Text::msgReplayDiffersDraws, "msgReplayDiffersDraws",
     "a visszajátszás eltér a felvételtől: a generátor {draws} számot húzott, a felvétel "
     "szerint {recorded}, itt: {at}",
     "replay differs from the recording: the generator drew {draws} numbers, the recording "
     "{recorded}, at {at}"},
    {Text::msgReplayDiffersAtEndHash, "msgReplayDiffersAtEndHash",
     "a visszajátszás eltér a felvételtől a(z) {tick}. tick záró soránál ({line}. sor): a felvett "
     "hash {recorded}, a visszajátszott: {at}",
     "replay differs from the recording at its end line of tick {tick} (line {line}): recorded "
     "hash {recorded}, replayed {at}"},
    {Text::msgReplayDiffersAtEndDraws, "msgReplayDiffersAtEndDraws",
     "a visszajátszás eltér a felvételtől a(z) {tick}. tick záró soránál ({line}. sor): a "
     "generátor {draws} számot húzott, a felvétel szerint {recorded}",
     "replay differs from the recording at its end line of tick {tick} (line {line}): the "
     "generator drew {draws} numbers, the recording {recorded}"},
    {Text::msgNoEndLine, "msgNoEndLine",
     "a felvételnek nincs záró sora (elvágták?): a visszajátszás eddig ért: {at}",
     "the recording has no end line (cut off?): replayed to {at}"},
    {Text::msgMatchesToEndLine, "msgMatchesToEndLine",
     "; a(z) {tick}. tick záró soráig egyezik a felvétellel",
     "; it matches the recording to its end line of tick {tick}"},
    {Text::msgReplayStopped, "msgReplayStopped",
     "a visszajátszás a(z) {tick}. ticknél megállt, a felvétel vége ({last}. tick) előtt: nincs "
     "összevetve",
     "replay stopped at tick {tick}, before the recording's end at tick {last}: not compared"},
    {Text::msgLinkRange, "msgLinkRange", "{lo} és {hi} közötti egész szám kell",
     "it takes a whole number from {lo} to {hi}"},
    {Text::msgLinkSteps, "msgLinkSteps", "{lo} és {hi} közötti érték kell, {step} lépésközzel",
     "it takes {lo} to {hi} in steps of {step}"},
    {Text::msgLinkChoices, "msgLinkChoices", "{choices} lehet", "it takes {choices}"},
    {Text::refusedGone, "refusedGone", "Ez már nincs meg", "That is gone"},
    {Text::refusedNotYours, "refusedNotYours", "Ez nem a tiéd", "That is not yours"},
    {Text::refusedYours, "refusedYours", "Ez a te oldaladon áll", "That is on your side"},
    {Text::refusedPlaceTaken, "refusedPlaceTaken", "Ez a hely már foglalt",
     "That place is taken now"},
    {Text::refusedOffMap, "refusedOffMap", "Ez a hely a csatatéren kívül van",
     "That place is off the battlefield"},
    {Text::refusedCannotTrain, "refusedCannotTrain", "Ez az épület ezt nem képzi ki",
     "That building cannot train it"},
    {Text::refusedDecided, "refusedDecided", "A meccs már eldőlt", "The match is decided already"},
    {Text::refusedHandedOver, "refusedHandedOver", "Az oldaladat a gép játssza",
     "The computer plays your side"},
    {Text::msgNoSuchPlayer, "msgNoSuchPlayer", "nincs {player}. játékos: a meccsnek {players} van",
     "there is no player {player}: the match has {players}"},
    {Text::msgPlayerSide, "msgPlayerSide", "„{word}” nem oldal: 0 vagy 1 lehet",
     "\"{word}\" is no side: it takes 0 or 1"},
    {Text::msgPlayerName, "msgPlayerName",
     "„{word}” nem játékosnév: 1-32 betű, számjegy vagy : + . _ - lehet",
     "\"{word}\" is no player's name: it takes 1 to 32 letters, digits and : + . _ -"},
    {Text::msgTooManyPlayers, "msgTooManyPlayers", "egy meccsen legfeljebb {n} játékos lehet",
     "a match takes at most {n} players"},
    {Text::msgTooManyIds, "msgTooManyIds", "egy parancs legfeljebb {n} azonosítót visz",
     "a command takes at most {n} ids"},
    {Text::summarySidesPeople, "summarySidesPeople", "te / az ellenfeled", "you / your opponent"},
    {Text::summarySidesField, "summarySidesField", "0. oldal / 1. oldal", "side 0 / side 1"},
    {Text::replayViewSide, "replayViewSide", "  · {side}. oldal", "  · side {side}"},
    {Text::replayViewWhole, "replayViewWhole", "  · egész pálya", "  · whole field"},
    {Text::pageWatchView, "pageWatchView",
     "Kinek a szemével: a 0. oldal, az 1. oldal vagy az egész csatatér (V)",
     "Whose view: side 0's, side 1's or the whole field (V)"},
    {Text::roomConnecting, "roomConnecting", "Kapcsolódás: {server}", "Connecting to {server}"},
    {Text::roomHere, "roomHere", "A szobában: {names}", "In the room: {names}"},
    {Text::roomWaitingFor, "roomWaitingFor", "Várunk rá: {names}", "Waiting for {names}"},
    {Text::roomSendLink, "roomSendLink",
     "Küldd el a barátodnak ezt a linket:", "Send your friend this link:"},
    {Text::roomLateServer, "roomLateServer", "Várakozás a szerverre", "Waiting for the server"},
    {Text::roomLatePlayer, "roomLatePlayer", "Várakozás rá: {name} (még {seconds} mp)",
     "Waiting for {name} ({seconds} s left)"},
    {Text::roomLeft, "roomLeft", "{name} kilépett a meccsből", "{name} left the match"},
    {Text::roomBack, "roomBack", "{name} visszatért", "{name} is back"},
    {Text::roomDesync, "roomDesync",
     "Ez a gép máshogy látja a meccset, mint a szerver ({tick}. tikk): {what}",
     "This machine's match differs from the server's at tick {tick}: {what}"},
    {Text::roomLost, "roomLost", "A kapcsolat a szerverrel megszakadt: {why}",
     "The connection to the server is lost: {why}"},
    {Text::roomRefused, "roomRefused", "A szerver elutasította: {why}",
     "The server refused: {why}"},
    {Text::roomCatchUp, "roomCatchUp", "Felzárkózás: {percent}%", "Catching up: {percent}%"},
    {Text::roomLink, "roomLink", "{name}: oda-vissza {ms} ms, késleltetés {delay} ms",
     "{name}: round trip {ms} ms, input delay {delay} ms"},
    {Text::roomOwnDelay, "roomOwnDelay", "A parancsaid késleltetése: {delay} ms",
     "Your input delay: {delay} ms"},
    {Text::roomYou, "roomYou", "{name} (te)", "{name} (you)"},
    {Text::roomPlayer, "roomPlayer", "{n}. játékos", "player {n}"},
    {Text::roomPausedBy, "roomPausedBy", "Szünet: {name} (még {seconds} mp)",
     "Paused by {name} ({seconds} s left)"},
    {Text::helpRoomLinks, "helpRoomLinks",
     "F2: minden játékos oda-vissza ideje és parancsainak késleltetése (a szünet és a sebesség a "
     "szobáé)",
     "F2: each player's round trip and input delay (the pause and the speed are the room's)"},
    {Text::cardPlayFriend, "cardPlayFriend", "Játék egy baráttal", "Play a friend"},
    {Text::cardJoin, "cardJoin", "Csatlakozás", "Join"},
    {Text::cardJoinPaste, "cardJoinPaste",
     "Másold ki a barátod linkjét, majd kattints ide (vagy Ctrl+V)",
     "Copy your friend's link, then click here (or Ctrl+V)"},
    {Text::cardLinkCopied, "cardLinkCopied", "A link a vágólapon", "The link is on the clipboard"},
    {Text::cardBadLink, "cardBadLink", "Nem szobalink: {why}", "Not a room's link: {why}"},
    {Text::cardNoServer, "cardNoServer",
     "Nincs meccsszerver ezen a gépen: a ./play --server elindít egyet; vagy add meg a "
     "barátodét: --server LINK (vagy SKIRMISH_SERVER)",
     "No match server on this machine: ./play --server starts one; or name your friend's with "
     "--server LINK (or SKIRMISH_SERVER)"},
    {Text::roomOver, "roomOver", "A meccsnek vége (Esc: kilépés)",
     "The match is over (Esc: leave)"},
    {Text::roomComputerPlays, "roomComputerPlays", "{name} helyett a gép játszik",
     "The computer plays for {name}"},
    {Text::roomWatching, "roomWatching", "Nézed a szobát: {code}", "Watching room {code}"},
    {Text::roomWatchNotBegun, "roomWatchNotBegun",
     "A meccs akkor kezdődik, amikor minden játékosa megérkezett",
     "The match begins once all its players are here"},
    {Text::roomWatchLink, "roomWatchLink",
     "Ezzel a linkkel bárki nézheti:", "Anyone may watch it by this link:"},
    {Text::pageFriendNeedsServer, "pageFriendNeedsServer",
     "Ennek az oldalnak a szerverén nincsenek szobák: a ./play --server elindítja a "
     "meccsszervert, és a linkje ezt az oldalt nyitja meg szobákkal.",
     "This page's server has no rooms: ./play --server starts the match server, and its link "
     "opens this page with the rooms."},
    {Text::pageCopyLink, "pageCopyLink", "Link másolása", "Copy the link"},
    {Text::pageRejoin, "pageRejoin", "Vissza a szobába", "Back into the room"},
    {Text::cardFriendsAgainst, "cardFriendsAgainst", "Barát ellenem", "A friend against me"},
    {Text::cardFriendsWith, "cardFriendsWith", "Barát velem a gép ellen ({level})",
     "A friend with me against the computer ({level})"},
    {Text::cardFriendsTwo, "cardFriendsTwo", "Két barát: ketten egy ellen",
     "Two friends: two of us against one"},
    {Text::roomAnd, "roomAnd", "{names} és {last}", "{names} and {last}"},
    {Text::watchWonSide0, "watchWonSide0", "A 0. oldal győzött", "Side 0 won"},
    {Text::watchWonSide1, "watchWonSide1", "Az 1. oldal győzött", "Side 1 won"},
    {Text::roomConceded, "roomConceded", "{name} nem tért vissza: az oldala feladta a meccset",
     "{name} did not come back: their side gave up"},
    {Text::roomNoSuchRoom, "roomNoSuchRoom", "nincs ilyen szoba", "no such room"},
    {Text::roomMatchIsOver, "roomMatchIsOver", "a szoba meccsének már vége",
     "the room's match is over"},
    {Text::roomClosedBeforeStart, "roomClosedBeforeStart",
     "a szoba bezárt, mielőtt a meccse elkezdődött", "the room closed before its match began"},
    {Text::roomIsFull, "roomIsFull", "a szoba megtelt", "the room is full"},
    {Text::roomNoMoreRooms, "roomNoMoreRooms", "a szerveren nincs hely több szobának",
     "the server has no room for more rooms"},
};
// Half of the proof that a Text value can serve as an index. inOrder() looks at the rows that are
// there, so a table that had lost its last row would still be in order; comparing the length with
// Text::count catches that. It also catches an enumerator added ahead of count without a row,
// since count then grows by one and the table does not.
static_assert(std::size(kTexts) == static_cast<std::size_t>(Text::count));

// The other half of the proof: the right number of rows could still be shuffled or hold one id
// twice. Being constexpr, it can run inside the static_assert below, so the check is made by the
// compiler and costs the running game nothing.
constexpr bool inOrder() {
    // Each id is turned into a number and compared with its row's position. With the first rows as
    // they stand, exitButton is 0, confirmCaption 1, confirmQuestion 2, yes 3 and no 4. If the
    // rows of yes and no changed places, the loop would meet the id 4 at k = 3 and answer false
    // there. A repeated id fails in the same way, because one value cannot equal two positions.
    for (std::size_t k = 0; k < std::size(kTexts); ++k)
        if (static_cast<std::size_t>(kTexts[k].id) != k) return false;
    // Reached once no row has disagreed with its position. An empty table would get here too, so
    // this answer says something about completeness only together with the length check above.
    return true;
}
// With both assertions holding, the ids run 0, 1, 2 and so on up to Text::count - 1 without gap or
// repeat. text() and textName() rest on this: they index the table straight away, with no search
// and no test of their own. Whoever loosens either assertion has to give those functions a lookup
// that reads the id.
static_assert(inOrder(), "the table's rows are in the order of Text");

// The words an override puts in a cell (none while its data is null).
std::string_view overridden[std::size(kTexts)][2];

// Gives the cell itself rather than a copy, because it serves both sides: text() reads through it,
// and TextOverride's constructor and destructor write through it. The cells belong to the whole
// program, so an override set in one place is seen by every later call of text() for that text and
// language. They start out with null data before any other code runs, so a text can be asked for
// at any moment of start-up.
std::string_view& overrideOf(Text t, uint8_t language) {
    // Languages fall into two columns by the same rule as in text(): 0 is the first, every other
    // number the second. So 1 and 5 share a cell, just as both read the English words, and the
    // column index cannot leave the pair whatever number comes in. The row index has no such
    // guard; t must be one of the table's ids, and Text::count itself would point one row past the
    // end.
    return overridden[static_cast<std::size_t>(t)][language == 0 ? 0 : 1];
}

}  // namespace

// Looks in the override cell first and falls back on the table, so text(Text::yes, 0) gives "Igen"
// and text(Text::yes, 1) gives "Yes" while neither is overridden. The answer is a view, not a
// copy. Words from the table last for good, but words from an override last only as long as the
// storage the override was given, so a caller that keeps the text longer must copy it. t must be
// below Text::count.
std::string_view text(Text t, uint8_t language) {
    // The test is on the data pointer, not on emptiness, because an empty override is a real one:
    // it blanks the text. With o.empty() in its place, an override that blanks a text would be
    // passed over and the table's words would come back. The view is copied into o, which copies a
    // pointer and a length and no characters.
    if (const std::string_view o = overrideOf(t, language); o.data() != nullptr) return o;
    // The id is used as the position directly, which the two static assertions on the table make
    // right. The row is taken by reference, since one of its words is needed and the rest need not
    // be copied.
    const Row& r = kTexts[static_cast<std::size_t>(t)];
    // Language 0 is Hungarian and everything else reads as English, so an unexpected number still
    // yields words. The split has to agree with overrideOf(); if it changed here alone, an
    // override would be stored under one language and looked for under another. A third language
    // would need a column in Row, a wider override array and a new choice in both functions.
    return language == 0 ? r.hu : r.en;
}

// Puts values in place of a text's {name} marks. The words come from text(), so an override's
// marks are filled as well. Names are given without braces. For progressTicks in English, "tick
// {tick} of {last}" with tick = 5 and last = 90 becomes "tick 5 of {last}" after the first pair
// and "tick 5 of 90" after the second. The caller names the values, not their order in the
// sentence, so the two languages may put them in different places.
std::string filled(Text t, uint8_t language,
                   std::initializer_list<std::pair<std::string_view, std::string>> values) {
    // The view is copied into a string of its own, since the table's literals cannot be changed
    // and the replacements alter the length. The copy also frees the result from the lifetime of
    // an override's words, unlike the view text() returns.
    std::string out(text(t, language));
    // Each pair makes its own pass over the whole string, including what earlier pairs have put
    // in. So a value that holds the mark of a later pair gets filled in turn. With roomAnd,
    // "{names} and {last}", the pairs names = "{last}" and then last = "B" give "B and B", while
    // the same pairs the other way round give "{last} and B". The order of the pairs matters as
    // soon as a value may contain braces.
    for (const auto& [name, value] : values) {
        // Appended piece by piece: "{" + name + "}" makes g++'s optimiser warn of an overlap
        // that cannot happen (-Wrestrict).
        const std::string mark = std::string("{").append(name).append("}");
        // Replaces every occurrence, going on behind the value just put in. In the English
        // hintTwice with click = "tap", the first mark is at 18, the search resumes at 21 and
        // finds the second at 42. Starting again at the same place would loop forever on a value
        // that contains its own mark. An empty value leaves the position where it was, but the
        // string has lost at least the two braces, so the loop still ends. The closing brace
        // belongs to the mark, which keeps {page} from matching the start of {pages}.
        for (std::size_t at = out.find(mark); at != std::string::npos;
             at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    // A mark that got no value is still there in its braces, and a value whose mark the text lacks
    // has changed nothing; neither is reported. Filling in "click" leaves {Click} as it stands, so
    // a text that begins with the capitalised mark needs a pair of its own for it.
    return out;
}

// Joins words into a phrase of choices, with commas between them and the language's "or" before
// the last. In English, one word stands alone, two give "a or b", and three give "a, b or c"; in
// Hungarian the last becomes "a, b vagy c". No comma goes before the "or". The words themselves
// are taken as they are, neither translated nor quoted.
std::string alternatives(const std::vector<std::string>& words, uint8_t language) {
    // Starts empty and stays so when there are no words, so an empty list gives an empty phrase
    // and not a stray separator.
    std::string out;
    // What goes in front of a word depends on its place: nothing before the first, msgOr before
    // the last, a comma and a space before those between. The test for the first has to come
    // before the test for the last, because a lone word is both, and the other order would give "
    // or a". msgOr carries its own spaces on both sides, so none are added here. It is read
    // through text(), so an override of it shows in these phrases too. The view is made a string
    // explicitly because string_view does not convert to string by itself.
    for (std::size_t k = 0; k < words.size(); ++k)
        out += (k == 0                  ? std::string()
                : k + 1 == words.size() ? std::string(text(Text::msgOr, language))
                                        : std::string(", ")) +
               words[k];
    // The phrase owns its characters, so it stays good after the words or an override of msgOr
    // have gone. It can be handed to filled() as a value like any other string.
    return out;
}

// Puts other words in place of one text in one language for as long as this object lives; text(),
// and with it filled() and alternatives(), see them at once. The characters are not copied into
// the cell, so the caller's storage must outlive the override. The cell's old content is saved in
// the initialiser list, before the body writes over it. It is read by the parameters and not by
// the members, so it does not depend on the order in which the members are initialised.
TextOverride::TextOverride(Text t, uint8_t language, std::string_view words)
    : t_(t), language_(language), before_(overrideOf(t, language)) {
    // Null data in a cell means that there is no override, so a view without data cannot be stored
    // as it comes. It is turned into an empty view with a real address, and text() then returns an
    // empty text. Stored unchanged, it would bring back the table's words, and it would also hide
    // an outer override of the same text while this one lives.
    overrideOf(t, language) = words.data() ? words : std::string_view("", 0);
}
// Puts back what the constructor found, which may be the words of an outer override and not the
// bare table. Overrides of the same text and language must therefore end in the reverse order of
// their beginning, as nested scopes make them do. If A begins, then B, and A ends first, the cell
// is cleared while B still lives, and B's end then puts A's words back after A has gone.
TextOverride::~TextOverride() {
    // The same text and language go through overrideOf() again, so this reaches the very cell the
    // constructor changed, also for a language number above 1. When there was no override before,
    // null data is written back and text() returns to the table.
    overrideOf(t_, language_) = before_;
}

// The caption of a decided match, kept apart from the table: it doesn't go through text(), so
// neither a TextOverride nor a rewording of the victory and lost rows reaches it. The words are
// the same as in those rows today, but they are separate copies, and a change to the table must
// not be carried over here. The returned views refer to literals and stay good for the whole run.
std::string_view decidedCaption(Outcome outcome, uint8_t language) {
    // As the rules of version 1 wrote them, byte for byte.
    static constexpr std::string_view kWon[] = {"Győzelem!", "Victory!"};
    // Indexed by the language number like the captions above: 0 is Hungarian, 1 is English. Both
    // arrays must keep that order and the same length, since one test of the language guards the
    // indexing of either.
    static constexpr std::string_view kLost[] = {"Vesztettél...", "You lost..."};
    // Gives an empty view while nothing is decided, and also for a language above 1. That differs
    // from text(), which takes any number but 0 as English. Here the number is used as an index as
    // it comes, so it must be refused before the arrays of two are touched: language 2 would
    // already be past the end.
    if (language > 1 || outcome == Outcome::undecided) return {};
    // Only Outcome::lost picks the losing words. Whatever else gets past the line above counts as
    // won, so a new kind of outcome would read "Victory!" until it is given a case of its own
    // here.
    return (outcome == Outcome::lost ? kLost : kWon)[language];
}

// The fixed name of a text, the same in every language and untouched by overrides, which change
// the words and not the name. With textName(Text::yes) the answer is "yes", whether the game shows
// "Igen" or "Yes".
std::string_view textName(Text t) {
    // Indexes by the id as text() does, so t must be below Text::count here too. The static
    // assertions compare ids and the number of rows but not this column, so the spelling of a name
    // has to be kept in step with its enumerator by hand when a text is added or renamed.
    return kTexts[static_cast<std::size_t>(t)].name;
}

}  // namespace skirmish
