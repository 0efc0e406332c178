// Program entry: one visit of one caller, in the door's fixed order.
#include <exception>
#include <string>

#include "krv_lib/door/config.h"
#include "krv_lib/door/error_handler.h"
#include "krv_lib/door/setup_check.h"
#include "krv_lib/door/startup.h"
#include "krv_lib/door/sysop_options.h"
#include "krv_lib/door/text_display.h"
#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/process_end.h"
#include "krv_lib/platform/system_log.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/carrier_watch.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game/cards.h"
#include "vexalorn/game/hand_loop.h"
#include "vexalorn/game/play.h"
#include "vexalorn/game_state.h"
#include "vexalorn/identity.h"
#include "vexalorn/scores/exit_door.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"
#include "vexalorn/scores/visit_claim.h"
#include "vexalorn/settings.h"
#include "vexalorn/title_menu.h"

int main(int argc, char** argv) {
  krv::SetDoorIdentity(vl::kIdentity);
  krv::SetProgramName(argc > 0 ? argv[0] : "");
  krv::UseScoreFileNames({vl::PlayerFileName(), vl::ChampionFileName()});
  vl::RegisterGameSettings();
  krv::SysopOptions options = krv::ReadSysopOptions({argv + (argc > 0 ? 1 : 0), argv + argc});
  if (options.ask != krv::SysopAsk::kVisit) return krv::RunSysopOption(options);

  krv::InstallSignalHandlers();
  krv::OpenSystemLog("vexalorn");
  krv::InstallDoorErrorHandler();
  krv::Hooks().ExitDoor = [](krv::ExitReason reason) { vl::ExitDoor(reason); };
  krv::Hooks().ClearPanel = [] { vl::ClearPanel(); };
  krv::Hooks().ShowHelpPanel = [] { vl::ShowHelpPanel(); };
  vl::InstallBoardHooks();
  krv::SetCommandLine(options.words);
  try {
    krv::ChangeToDoorDirectory(options.door_dir);
    krv::DoorStartup();
    krv::EndStartup();
    vl::game.BoardShown = false;
    vl::ReadGameSettings();
    vl::SeedRandom(krv::DayClock());
    krv::ShowOpeningScreen(krv::visit.DisplayMode);
    vl::DailyMaintenance();
    // Loading the record opens the caller's day: a caller who hung up
    // during the opening screen must not have spent it.
    krv::CheckCarrier();
    krv::CheckHangup();
    if (!vl::ClaimCaller()) vl::RefuseVisitElsewhere();
    vl::LoadRecord();
    vl::MainMenu();
    vl::PlayGame();
  } catch (const krv::ProcessEnding&) {
  } catch (const std::exception& e) {
    // Nothing should get here (every failure goes through the error hook);
    // if something does, the sysop's terminal and the caller's line are
    // still put back and the BBS still gets its caller and exit code 0.
    krv::SysopEchoLine(vl::kIdentity.title + " stopped: " + e.what());
  }
  krv::FinishProcess();
  return 0;
}
