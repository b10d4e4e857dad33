#include "host/run.h"

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <unistd.h>

#include "host/adaptor_eeprom.h"
#include "host/dos_command_line.h"
#include "host/dos_program_run.h"
#include "host/eeprom_image.h"
#include "host/key_script.h"
#include "host/machine_file.h"
#include "host/output_files.h"
#include "host/poll_watchdog.h"
#include "host/psf_font.h"
#include "host/run_stop.h"
#include "host/run_time_limit.h"
#include "host/screen_snapshot.h"
#include "host/script_feeder.h"
#include "host/terminal_check.h"
#include "host/terminal_session.h"
#include "host/terminal_view.h"
#include "host/trace_file.h"
#include "platform/sim_pc.h"
#include "shell/command_line.h"
#include "shell/korvedia_main.h"
#include "sim/simulated_pc.h"

namespace host {
namespace {

// The system's name for itself on the DOS command line.
constexpr const char* kDosProgramName = "KORVEDIA";
// The snapshot a key script that runs out leaves behind.
constexpr const char* kLastSnapshotName = "last";
// How the run's outputs are named in its messages.
constexpr const char* kTraceRole = "the trace";
constexpr const char* kSnapshotRole = "the snapshot";
constexpr const char* kSnapshotDirectoryRole = "the snapshot directory";
// How often a headless run looks for a stop signal, in virtual time.
constexpr uint64_t kHeadlessObserverIntervalPs = 10000000000;  // 10 ms

// Used for whatever stops a run before the system starts; the program's name is added here, so
// `message` comes without it.
RunOutcome usage_error(const std::string& message) {
    RunOutcome outcome;
    outcome.exit_status = kExitUsageError;
    outcome.messages.push_back("korvedia: " + message);
    return outcome;
}

// Everything a run needs that can be wrong before it starts; checked in
// full first, so that a bad input never leaves a half-done run behind.
struct PreparedRun {
    sim::MachineConfig config;
    // Its presence is what makes a run headless: run_host then opens no terminal.
    std::optional<KeyScript> script;
    // Empty when no PNG snapshots are wanted. run_outputs must look at it before run_host moves it
    // into the snapshot writer.
    std::optional<PsfFont> font;
    // Null without a trace path. The machine and the watchdog get only the raw pointer, so this
    // object has to outlive the run.
    std::unique_ptr<TraceFile> trace;
    CommandWords dos_words{};          // the DOS command line, as the utility gets it
    std::string dos_tail;              // the same as the PSP holds it
    std::vector<uint8_t> dos_program;  // --dos: the program's image
};

// The files the run writes, as the user named them.
std::vector<NamedFile> run_outputs(const HostOptions& options, const PreparedRun& run) {
    std::vector<NamedFile> outputs;
    if (!options.eeprom_path.empty()) outputs.push_back({"--eeprom", options.eeprom_path});
    if (!options.trace_path.empty()) outputs.push_back({"--trace", options.trace_path});
    if (!run.script) return outputs;
    std::vector<std::string> names{kLastSnapshotName};
    for (const ScriptStep& step : run.script->steps) {
        if (step.kind == ScriptStepKind::Snap) names.push_back(step.snap_name);
    }
    for (const std::string& name : names) {
        for (const char* extension : {".json", ".png"}) {
            if (std::string(extension) == ".png" && !run.font) continue;
            outputs.push_back(
                {kSnapshotRole, snapshot_file_path(options.snap_dir, name, extension)});
        }
    }
    return outputs;
}

// The files the run reads that no output may overwrite (the EEPROM image
// --eeprom names is read and written on purpose).
std::vector<NamedFile> run_inputs(const HostOptions& options, const MachineFileResult& machine) {
    std::vector<NamedFile> inputs;
    if (!machine.file_path.empty()) inputs.push_back({"the machine file", machine.file_path});
    if (!machine.eeprom_image_path.empty())
        inputs.push_back({"the machine file's EEPROM image", machine.eeprom_image_path});
    if (options.keys && !options.keys->empty() && (*options.keys)[0] == '@') {
        inputs.push_back({"the key script", options.keys->substr(1)});
    }
    if (!options.dos_program.empty()) inputs.push_back({"--dos", options.dos_program});
    return inputs;
}

// Why one of the run's outputs cannot be written where it goes, or empty:
// every one is looked at before the run, so that a run that would lose its
// results is refused before it starts.
std::string output_places_problem(const HostOptions& options, const PreparedRun& run) {
    std::string problem;
    if (!options.eeprom_path.empty()) problem = eeprom_image_save_problem(options.eeprom_path);
    if (problem.empty() && !options.trace_path.empty())
        problem = output_file_problem(options.trace_path, kTraceRole, OutputPlace::FileOrStream);
    if (!problem.empty() || !run.script) return problem;
    problem = output_directory_problem(options.snap_dir, kSnapshotDirectoryRole);
    struct stat info {};
    if (!problem.empty() || ::stat(options.snap_dir.c_str(), &info) != 0) return problem;
    // The directory is there already: each snapshot's files in it too.
    for (const NamedFile& output : run_outputs(options, run)) {
        if (output.role != kSnapshotRole) continue;
        problem = output_file_problem(output.path, kSnapshotRole);
        if (!problem.empty()) return problem;
    }
    return problem;
}

std::optional<RunOutcome> prepare(const HostOptions& options, PreparedRun& run) {
    std::string tail_problem;
    if (!dos_command_words(options.dos_arguments, kDosProgramName, run.dos_words, tail_problem))
        return usage_error(tail_problem);
    run.dos_tail = dos_command_tail(options.dos_arguments);
    if (!options.dos_program.empty()) {
        std::string error;
        if (!read_dos_program(options.dos_program, run.dos_program, error))
            return usage_error(error);
    }
    MachineFileResult machine = resolve_machine(options.machine);
    if (machine.error) return usage_error(describe(*machine.error));
    run.config = machine.config;

    if (!options.eeprom_path.empty()) {
        const EepromLoadResult image = load_eeprom_image(options.eeprom_path);
        if (image.status == EepromLoadStatus::Failed) return usage_error(describe(*image.error));
        if (image.status == EepromLoadStatus::Loaded) {
            run.config.adaptor.eeprom = sim::EepromContents::Image;
            run.config.adaptor.eeprom_image = image.words;
        }
    }
    if (options.keys) {
        KeyScriptResult script = load_key_script(*options.keys);
        if (script.error) return usage_error(describe(*script.error));
        run.script = std::move(script.script);
        if (options.snap_png) {
            std::string error;
            run.font = load_psf_font(kConsoleFontPath, error);
            if (!run.font) return usage_error(error);
        }
    }
    // Before anything is written: every output a file of its own, and the
    // image's place able to take it.
    const std::string shared =
        shared_output_problem(run_outputs(options, run), run_inputs(options, machine));
    if (!shared.empty()) return usage_error(shared);
    const std::string place = output_places_problem(options, run);
    if (!place.empty()) return usage_error(place);
    // The trace goes into a new file of its own; what --trace names stays
    // as it is until the run has ended.
    if (!options.trace_path.empty()) {
        std::string error;
        run.trace = TraceFile::open(options.trace_path, error);
        if (!run.trace) return usage_error(error);
    }
    return std::nullopt;
}

// Runs the system until it ends; the exit status and what to tell. True
// when the run was cut short (a signal, a fault, a stall, the longest run
// time), which may have caught the utility in the middle of programming the
// EEPROM.
bool run_system(const std::function<void()>& system, sim::SimulatedPc& pc,
                SnapshotWriter& snapshots, RunOutcome& outcome) {
    try {
        try {
            system();
            outcome.exit_status = kExitMachineFault;
            outcome.messages.push_back("korvedia: the utility returned without ending its process");
        } catch (const sim_pc::ProcessEnded& ended) {
            outcome.exit_status = ended.exit_code;
            return false;
        } catch (const sim_pc::MachineFaulted& fault) {
            outcome.exit_status = kExitMachineFault;
            outcome.messages.push_back("korvedia: the simulated machine faulted: " +
                                       fault.description);
        } catch (const ScriptExhausted&) {
            outcome.exit_status = kExitScriptExhausted;
            snapshots.write(kLastSnapshotName, capture_screen(pc.machine.memory()));
            outcome.messages.push_back(
                "korvedia: the key script ran out while the utility waits for a key (snapshot '" +
                std::string(kLastSnapshotName) + "' written)");
            return false;
        } catch (const MachineStalled& stall) {
            outcome.exit_status = kExitMachineFault;
            outcome.messages.push_back("korvedia: the simulated machine stalled: " +
                                       stall.description);
        } catch (const RunInterrupted& interrupted) {
            outcome.exit_status = kExitSignalBase + interrupted.signal_number;
            outcome.messages.push_back("korvedia: interrupted");
        } catch (const RunTimeUsedUp&) {
            outcome.exit_status = kExitUsageError;
            outcome.messages.push_back("korvedia: the run reached " + std::to_string(kMaxRunDays) +
                                       " days of virtual time, the longest a run may take");
        }
    } catch (const SnapshotWriteFailed& failure) {
        outcome.exit_status = kExitUsageError;
        outcome.messages.push_back(std::string("korvedia: ") + failure.what());
    }
    return true;
}

// Saves the EEPROM image when the run changed the EEPROM; a line of
// `lost` when it could not be saved. A run cut short while the utility
// was programming the chip leaves the image as it was: the chip then holds
// part of the new record, which the next run would call corrupted.
void save_changed_eeprom(const std::string& path, sim::SimulatedPc& pc, bool cut_short,
                         RunOutcome& outcome, std::vector<std::string>& lost) {
    const auto changed = changed_eeprom_words(pc);
    if (!changed) return;
    if (cut_short && !is_whole_record(*changed)) {
        outcome.messages.push_back("korvedia: " + path +
                                   ": the run ended while the EEPROM was being programmed; the "
                                   "image is left as it was before the correction");
        return;
    }
    std::string error;
    if (!save_eeprom_image(path, *changed, error)) lost.push_back("korvedia: " + error);
}

// True when --list-machines is the only word of the command line.
bool lists_machines_only(int argc, const char* const* argv) {
    return argc == 2 && std::string(argv[1]) == "--list-machines";
}

}  // namespace

RunOutcome run_host(const HostOptions& options, SystemEntry entry) {
    if (entry == nullptr) entry = korvedia_main;
    PreparedRun run;
    if (auto failed = prepare(options, run)) return *failed;

    std::unique_ptr<sim::SimulatedPc> pc = sim::build_simulated_pc(run.config);
    if (!pc) {
        return usage_error(options.machine + ": " + sim::machine_config_problem(run.config));
    }

    // The usage text is all the utility shows for such a command line: it
    // needs no screen, so no terminal either.
    const bool shows_usage = command_line_shows_usage(run.dos_words.argc, run.dos_words.argv) != 0;
    std::unique_ptr<TerminalView> view;
    if (!run.script && !shows_usage) {
        std::string error;
        view = TerminalView::open(error);
        if (!view) return usage_error(error);
    }

    // The snapshot directory is made only now that nothing can refuse the
    // run any more.
    if (run.script) {
        std::string error;
        if (!make_directories(options.snap_dir, error)) return usage_error(error);
    }

    RunOutcome outcome;
    StopSignals stop_signals;
    SnapshotWriter snapshots(options.snap_dir, std::move(run.font));
    std::unique_ptr<ScriptFeeder> script_feeder;
    std::unique_ptr<PollWatchdog> watchdog;
    std::unique_ptr<TerminalSession> session;
    if (run.script) {
        script_feeder = std::make_unique<ScriptFeeder>(*run.script, *pc, snapshots);
        watchdog = std::make_unique<PollWatchdog>(*script_feeder, *script_feeder, run.trace.get(),
                                                  stall_limit_ps(run.config.pc));
        pc->machine.set_key_feeder(watchdog.get());
        pc->machine.set_time_observer(watchdog.get(), kHeadlessObserverIntervalPs);
    } else if (view) {
        session = std::make_unique<TerminalSession>(*view, !options.fast);
        pc->machine.set_key_feeder(session.get());
        pc->machine.set_time_observer(session.get(), TerminalSession::kObserverIntervalPs);
    }
    pc->machine.set_port_tracer(run.trace.get());
    bool cut_short = false;
    {
        const sim_pc::AttachedMachine attached(pc.get());
        if (options.dos_program.empty()) {
            const CommandWords& words = run.dos_words;
            cut_short = run_system([&] { entry(words.argc, words.argv); }, *pc, snapshots, outcome);
        } else {
            cut_short = run_system(
                [&] { run_dos_program(*pc, run.dos_program, run.dos_tail, options.dos_program); },
                *pc, snapshots, outcome);
        }
    }
    pc->machine.set_key_feeder(nullptr);
    pc->machine.set_time_observer(nullptr, 0);
    pc->machine.set_port_tracer(nullptr);
    if (view) view->close();

    outcome.program_output = pc->dos.standard_output;
    outcome.snapshots = snapshots.taken();

    // What could not be written is said first, and a run that lost an
    // output ends with status 2 whatever else happened.
    std::vector<std::string> lost;
    if (!options.eeprom_path.empty())
        save_changed_eeprom(options.eeprom_path, *pc, cut_short, outcome, lost);
    if (run.trace && !run.trace->close()) {
        lost.push_back("korvedia: " + options.trace_path +
                       ": the trace could not be written whole: " + run.trace->failure());
    }
    if (!lost.empty()) {
        outcome.exit_status = kExitUsageError;
        outcome.messages.insert(outcome.messages.begin(), lost.begin(), lost.end());
    }
    return outcome;
}

std::string machine_list_text() {
    const std::vector<std::string> names = builtin_machine_names();
    size_t width = 0;
    for (const std::string& name : names) width = std::max(width, name.size());
    std::string text;
    for (const std::string& name : names) {
        std::string column = name;
        // Two spaces follow the longest name: with names of 7 and 4 letters both columns are 9
        // wide, and the shorter name gets five spaces.
        column.resize(width + 2, ' ');
        text += column + load_builtin_machine(name).description + "\n";
    }
    return text;
}

ProgramResult run_program(int argc, const char* const* argv) {
    ProgramResult result;
    const ParsedOptions parsed = parse_options(argc, argv);
    if (parsed.outcome == OptionsOutcome::Finished) {
        result.standard_output = parsed.text;
        return result;
    }
    if (parsed.outcome == OptionsOutcome::UsageError) {
        result.exit_status = kExitUsageError;
        result.standard_error = on_one_line(parsed.text) + "\n";
        return result;
    }
    if (parsed.options.list_machines) {
        // The list is all it does: other options would be ignored unread.
        if (!lists_machines_only(argc, argv)) {
            result.exit_status = kExitUsageError;
            result.standard_error = "korvedia: --list-machines takes no other options\n";
            return result;
        }
        result.standard_output = machine_list_text();
        return result;
    }
    RunOutcome outcome = run_host(parsed.options);
    result.exit_status = outcome.exit_status;
    result.standard_output = std::move(outcome.program_output);
    // One line each, whatever a path or a quoted input holds.
    for (const std::string& message : outcome.messages)
        result.standard_error += on_one_line(message) + "\n";
    result.snapshots = std::move(outcome.snapshots);
    return result;
}

int host_main(int argc, const char* const* argv) {
    // A file-size limit (ulimit -f) then fails the write, which is reported,
    // instead of killing the program with the image half-considered; so
    // does a closed pipe (--help | true, a trace FIFO whose reader left).
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    ProgramResult result = run_program(argc, argv);
    end_line_for_terminal(result.standard_output, ::isatty(STDOUT_FILENO) != 0);
    errno = 0;
    const bool written =
        std::fwrite(result.standard_output.data(), 1, result.standard_output.size(), stdout) ==
            result.standard_output.size() &&
        std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written) {
        // --help into a full disk or a closed pipe is a failure too.
        result.standard_error += std::string("korvedia: cannot write to standard output: ") +
                                 std::strerror(errno != 0 ? errno : EIO) + "\n";
        if (result.exit_status < kExitUsageError) result.exit_status = kExitUsageError;
    }
    std::fputs(result.standard_error.c_str(), stderr);
    return result.exit_status;
}

}  // namespace host
