// zoracat: lists and looks up what a zoracat data root holds.
#include "check.h"
#include "commands.h"

#include "zoracat.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

using namespace zoracat_tool;

namespace {

using CommandGroup = void (*)(CLI::App &, Tool &);
const CommandGroup commandGroups[] = {addProductCommands, addSensorCommands, addBandCommands, addKeywordCommands,
                                      addAliasCommands,   addCdlCommands,    addCheckCommands,  addDiffCommands,
                                      addReportCommands};

// The options every command takes, on the application and on each command
// (so that they may come before or after the command, and each command's
// --help shows them).
void addGlobalOptions(CLI::App &command, Tool &tool) {
    const char *group = "Global options";
    command.add_option("--data-root", tool.dataRootOption,
                       "Data root to read (default: $ZORADATAROOT, else the bundled sample data root)")
        ->check(nonEmpty)
        ->group(group);
    command.add_flag("-v,--verbose", tool.verbose, "Also say on standard error which data files answered")
        ->group(group);
}

// The names under which an option can be written ("--sensor", "-v").
std::vector<std::string> optionNames(const CLI::App &command) {
    std::vector<std::string> names;
    for (const CLI::Option *option : command.get_options()) {
        for (const std::string &name : option->get_lnames())
            names.push_back("--" + name);
        for (const std::string &name : option->get_snames())
            names.push_back("-" + name);
    }
    return names;
}

// What CLI11 would report less clearly: a command that does not exist (it
// says "a subcommand is required") and an option that a command does not
// take (it says first that a required argument is missing).  Returns the
// usage error for the first such word of the command line, if any.
std::optional<std::string> unknownWord(CLI::App &app, int argc, char **argv) {
    CLI::App *command = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--")
            break;
        if (word.size() < 2 || word[0] != '-') {
            if (command != nullptr)
                continue; // a positional argument of the command
            std::vector<std::string> names;
            for (const CLI::App *candidate : app.get_subcommands([](const CLI::App *) { return true; }))
                names.push_back(candidate->get_name());
            try {
                command = app.get_subcommand(word);
            } catch (const CLI::OptionNotFound &) {
                std::vector<std::string> closest = closestNames(word, names, 1);
                return "unknown command '" + word + "'" +
                       (closest.empty() ? "" : "; did you mean '" + closest.front() + "'?");
            }
            continue;
        }
        // "--name=value", "--name", "-x": the option's name.
        std::string name = word.substr(0, word.find('='));
        if (name[1] != '-')
            name = name.substr(0, 2);
        const CLI::App &scope = command != nullptr ? *command : app;
        const CLI::Option *option = scope.get_option_no_throw(name);
        if (option == nullptr) {
            std::vector<std::string> closest = closestNames(name, optionNames(scope), 1);
            return "unknown option '" + name + "'" + (command ? " for '" + command->get_name() + "'" : "") +
                   (closest.empty() ? "" : "; did you mean '" + closest.front() + "'?");
        }
        // An option's value is no word of its own to check ("--sensor -1").
        if (option->get_items_expected_max() > 0 && word.find('=') == std::string::npos && word.size() == name.size())
            ++i;
    }
    return std::nullopt;
}

int usageError(const std::string &message) {
    std::fprintf(stderr, "zoracat: %s (see --help)\n", printable(message).c_str());
    return exitUsage;
}

// The deepest command the line chose (the application when none).
CLI::App &chosenCommand(CLI::App &app) {
    CLI::App *command = &app;
    while (!command->get_subcommands().empty())
        command = command->get_subcommands().front();
    return *command;
}

std::string quotedWords(const std::vector<std::string> &words) {
    std::string text;
    for (const std::string &word : words)
        text += (text.empty() ? "'" : " '") + word + "'";
    return text;
}

// What the option parser found wrong, in the words of the tool's other
// usage errors: lower-case, what is wrong and what the line lacks.
std::string usageMessage(const CLI::ParseError &error, CLI::App &app) {
    CLI::App &command = chosenCommand(app);
    const std::string where = &command == &app ? "" : " for '" + command.get_name() + "'";
    if (dynamic_cast<const CLI::ExtrasError *>(&error) != nullptr) {
        std::vector<std::string> extras = command.remaining();
        if (&command != &app)
            for (const std::string &word : app.remaining())
                extras.push_back(word);
        if (!extras.empty())
            return (extras.size() == 1 ? "unexpected argument " : "unexpected arguments ") + quotedWords(extras) +
                   where;
    }
    if (dynamic_cast<const CLI::RequiredError *>(&error) != nullptr) {
        if (&command == &app) {
            std::vector<std::string> names;
            for (const CLI::App *candidate : app.get_subcommands([](const CLI::App *) { return true; }))
                names.push_back(candidate->get_name());
            std::string list;
            for (const std::string &name : names)
                list += (list.empty() ? "" : ", ") + name;
            return "no command given: give one of " + list;
        }
        for (const CLI::Option *option : command.get_options())
            if (option->get_required() && option->count() == 0)
                return "'" + command.get_name() + "' needs " + option->get_name();
    }
    // "--data-root: 1 required TEXT missing", "--sensor: At Most 1 required
    // but received 2": the option is named first.
    const std::string what = error.what();
    const std::string option = what.substr(0, what.find(':'));
    if (dynamic_cast<const CLI::ArgumentMismatch *>(&error) != nullptr && option.size() < what.size()) {
        const CLI::Option *given = command.get_option_no_throw(option);
        if (given == nullptr)
            given = app.get_option_no_throw(option);
        if (given != nullptr && given->count() > 1)
            return option + " is given more than once" + where;
        return option + " needs a value" + where;
    }
    if (dynamic_cast<const CLI::ConversionError *>(&error) != nullptr && what.rfind("Could not convert: ", 0) == 0) {
        const std::string flag = what.substr(19, what.find(" = ") - 19);
        return flag + " takes no value" + where;
    }
    std::string message = what;
    if (!message.empty())
        message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
    return message;
}

// The end of a run: the standard output written out, or status 1 when it
// cannot be (a full disk), as every command fails then.
int finished(int status) {
    std::cout.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout) {
        std::fprintf(stderr, "zoracat: cannot write the standard output\n");
        return exitNotFound;
    }
    return status;
}

} // namespace

int main(int argc, char **argv) {
    Tool tool;
    CLI::App app{"Lists, looks up and checks the products, sensors, bands and keyword suites of a zoracat data root."};
    app.name("zoracat");
    describe(&app);
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("zoracat ") + zoracatVersion(),
                         "Print the version of the library in use and exit");
    for (CommandGroup add : commandGroups)
        add(app, tool);
    addGlobalOptions(app, tool);
    for (CLI::App *command : app.get_subcommands([](CLI::App *) { return true; }))
        addGlobalOptions(*command, tool);

    if (std::optional<std::string> unknown = unknownWord(app, argc, argv))
        return usageError(*unknown);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &help) {
        return finished(app.exit(help));
    } catch (const CLI::CallForAllHelp &help) {
        return finished(app.exit(help));
    } catch (const CLI::CallForVersion &version) {
        return finished(app.exit(version));
    } catch (const CLI::ParseError &error) {
        return usageError(usageMessage(error, app));
    }

    try {
        return finished(tool.command());
    } catch (const Failure &failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "zoracat: %s\n", printable(failure.message).c_str());
        return failure.status;
    } catch (const std::exception &error) {
        std::fflush(stdout);
        std::fprintf(stderr, "zoracat: %s\n", printable(error.what()).c_str());
        return exitNotFound;
    }
}
