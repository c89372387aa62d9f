// Every text the game and the page show, in one table with a column per language (0 Hungarian,
// 1 English): the game's own (the exit box, the end button, the notices, the replay strip, the
// progress of long work), and the page's words around the game (its bar, its end box, its
// messages), which follow L as the game's do. The command icons' captions and the help are made
// from it too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "world/world.h"

namespace skirmish {

// The names in rows, as the table lists them.
// clang-format off
enum class Text : uint16_t {
    // the game's
    exitButton, confirmCaption, confirmQuestion, yes, no, victory, lost, noTownHall, paused, speed,
    recordingLost, replay, replayEnded, replayPaused, resuming, reading, jumping, escCancel,
    progressTicks, msgLaterRules,
    queueFull, summaryTime, summarySides, summaryTrained, summaryUnitsLost, summaryBuilt,
    summaryBuildingsLost, hintSelectWorkers, hintBuildTownHall, hintBuildBarracks,
    hintTrainPrivates, hintAttack, hintHide, hintSelectWorkersTouch, hintBuildTownHallTouch,
    hintAttackTouch, hintBarracksGoing, hintPrivatesTraining, hintSlowDown, hintSlowDownTouch,
    hintOpenBuildMenu, hintChooseBarracks, hintPlaceBarracks, hintOpenBarracks, hintOpenTownHall,
    hintTrainWorker, hintWorkerTraining, hintLetGo, hintLetGoTouch, hintRaidArmy,
    hintRaidArmyTouch, hintClick, hintTap, hintTwice, helpHintsBack, buildingReady, helpKeysArmy, helpGuard, helpKeysAttack, helpScrolling, helpRally, helpMapOver,
    helpTouch, helpTouchButtons, helpTouchGroups, helpTouchAttack, helpTouchRally, helpTitleTouch, helpKeysBars, helpPageKeys, helpPageTouch,
    // the page's
    pageKeys, pageKeysTouch, pageThisRecording, pageWatchRecording, pageSavedMatches,
    pageMatchOver, pagePlayAgain, pageDownloadRecording, pageLastMatches,
    pageWatch, pageDownload, pageCannotWatch, pageStoppedWatching, pageKeptMatches,
    pageClose, pageFullScreen, pagePause, pageSlower, pageFaster, pageHelp, pageHelpTouch, pageHome, pageAlert,
    pageQuit, pageDeselect, pageBoxSelect, pageMap, pageArmy, pageAttack, pageGroups, cardChoose, cardBeginner, cardEasy, cardNormal, cardHard, cardLanguage, cardWatch, cardKept, cardKeptWon, cardKeptLost, cardKeptLeft, cardNoneKept, cardDrop, cardBack,
    pageHints,
    pageStorageFull, pageStorageFullNone, pageStorageDrop, pageStorageKeptAgain,
    pageStorageStillFull, pageRowsSetAside, pageStorageRefused, pageScreenCapped,
    // the command icons' captions, and the names of what they make
    iconBuild, iconDemolish, nameTownHall, nameHouse, nameBarracks, nameLaserTower, nameWorker,
    namePrivate,
    // the help ({name} and the like are filled in by the help)
    helpTitle, helpTitleCard, helpGoal, helpNoResources, helpUnit, helpBuilding, helpWorkerDoes, helpPrivateDoes,
    helpTownHallDoes, helpBarracksDoes, helpHouseDoes, helpTowerDoes, helpNewBuilding, helpMouse,
    helpKeys, helpKeysViews, helpKeysAids, helpSeconds,
    // a link's settings the page cannot use
    linkRefused, linkRandomSeed, languageName,
    // the page's words before its module is there (built into the page's script)
    pageNeedsServer, pageNoWebAssembly, pageCannotStart,
    // what is wrong with a recording or a link, and how a replay ended (the programs say them
    // in English, the page in the game's language)
    msgAtLine, msgTakesValues, msgEndTakes, msgNotTick, msgBeyondLongest, msgEndBeforeLast,
    msgNotHash, msgNotDraws, msgBeforeFirstEvent, msgGivenTwice, msgNotSeed, msgNotScreen,
    msgLanguageValue, msgDifficultyValue, msgOnOrOff, msgNotRules, msgNewerRules,
    msgControlCharacter, msgLineTooLong, msgAfterEnd, msgNoEventAfterTick, msgTickBeforeLineAbove,
    msgNoEvent, msgNoSuchFile, msgNotRegularFile, msgCannotRead, msgNoSeedAndScreen,
    msgUnknownEvent, msgNotWholeNumber, msgNotOneOf, msgOr, msgButtonRefused, msgAnswerRefused,
    msgUnitKindRefused, msgBuildingKindRefused, msgSetRefused, msgGroupRefused, msgNoSuchThing,
    msgBeyondRules, msgNotTrueOrFalse, msgNotAngle, msgUnknownValue, msgCannotBeSet,
    msgUnknownField, msgReplayMatches, msgReplayAt, msgReplayDiffersHash, msgReplayDiffersDraws,
    msgReplayDiffersAtEndHash, msgReplayDiffersAtEndDraws, msgNoEndLine, msgMatchesToEndLine,
    msgReplayStopped, msgLinkRange, msgLinkSteps, msgLinkChoices,
    // a command the rules refused, said to the person who gave it; a command line's words
    refusedGone, refusedNotYours, refusedYours, refusedPlaceTaken, refusedOffMap, refusedCannotTrain,
    refusedDecided, refusedHandedOver,
    msgNoSuchPlayer, msgPlayerSide, msgPlayerName, msgTooManyPlayers, msgTooManyIds,
    // whose the match is: the summary's sides against a person and over the whole field, the
    // view a recording is watched from
    summarySidesPeople, summarySidesField, replayViewSide, replayViewWhole, pageWatchView,
    // a match through a room of a match server: before its start, while a turn is late, who
    // left or came back, a desync, the catch-up, the link figures; the start card's buttons
    roomConnecting, roomHere, roomWaitingFor, roomSendLink, roomLateServer, roomLatePlayer,
    roomLeft, roomBack, roomDesync, roomLost, roomRefused, roomCatchUp, roomLink, roomOwnDelay,
    roomYou, roomPlayer, roomPausedBy, helpRoomLinks, cardPlayFriend, cardJoin, cardJoinPaste,
    cardLinkCopied, cardBadLink, cardNoServer, roomOver, roomComputerPlays,
    // a room watched: what the watcher's screen says, and the watch link shown to its creator
    roomWatching, roomWatchNotBegun, roomWatchLink,
    // the page's room box: a site with no rooms, the link's copy button, a seat taken again
    pageFriendNeedsServer, pageCopyLink, pageRejoin,
    // who the friends of a room made from the start card are, and the last of those in a room
    cardFriendsAgainst, cardFriendsWith, cardFriendsTwo, roomAnd,
    // a room's match as its watcher sees it end, and a side given up after its player's wait
    watchWonSide0, watchWonSide1, roomConceded,
    // the server's refusals a person meets, in their words
    roomNoSuchRoom, roomMatchIsOver, roomClosedBeforeStart, roomIsFull, roomNoMoreRooms,
    count
};
// clang-format on

std::string_view text(Text t, uint8_t language);
// A row with its {names} filled in: filled(Text::helpUnit, 0, {{"name", "Munkás"}, ...}).
std::string filled(Text t, uint8_t language,
                   std::initializer_list<std::pair<std::string_view, std::string>> values);

// Words given as choices, in `language`: "left, right or middle".
std::string alternatives(const std::vector<std::string>& words, uint8_t language);

// Other words in one row and language for as long as the guard lives: to try a wording or a
// translation without a rebuild, and for the tests that show no rule reads this table.
class TextOverride {
  public:
    TextOverride(Text t, uint8_t language, std::string_view words);
    ~TextOverride();
    TextOverride(const TextOverride&) = delete;
    TextOverride& operator=(const TextOverride&) = delete;

  private:
    Text t_;
    uint8_t language_;
    std::string_view before_;
};

// The words the state hash reads for a decided match: the end button's caption as the rules
// wrote it in the language the match was decided in (nothing for a language the rules do not
// have). A table of its own, never edited: a change here would move every decided match's hash.
std::string_view decidedCaption(Outcome outcome, uint8_t language);
// The name a text has in the page's script ("pageSavedMatches"), and the text by that name.
std::string_view textName(Text t);

}  // namespace skirmish
