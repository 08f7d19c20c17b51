#pragma once
// Where the engine's files live. It reads and writes them in its working directory, the
// folder the GUI starts it in, as it always has. An installed engine also finds the files
// that came with it in a system folder (on Debian /usr/share/games/talvor), and writes in
// the user's own folders when the working directory takes no new file: a GUI may start it
// in /usr/games, or in a Windows "Program Files" folder that a user cannot write.
#include <cstdio>
#include <string>

// The folder of the files installed with the engine (the opening names, a book), or ""
// when this build has none. Set by the build; tests point it elsewhere.
extern std::string repertoire_systeme;

// What a written file is for: the user's documents (the learning reports) or the log.
enum class GenreFichier { document, journal };

// The user's folder for files of that kind: $XDG_DATA_HOME/talvor (by default
// ~/.local/share/talvor) for documents, $XDG_STATE_HOME/talvor (~/.local/state/talvor) for
// the log; on Windows %LOCALAPPDATA%\Talvor for both. "" when the environment names none.
std::string repertoire_utilisateur(GenreFichier genre);

// The path to read `nom` from: the working directory's file when it is there, else the
// system folder's when that one is there, else `nom` itself (whose opening then fails
// as it would have).
std::string chemin_lecture(const char* nom);

// Opens `nom` with `mode` (a writing mode) in the working directory; when that fails, in
// the user's folder for `genre`, made if missing. Null when neither can be opened.
// `chemin`, when given, receives the path of the file opened.
std::FILE* ouvre_ecriture(const char* nom, const char* mode, GenreFichier genre, std::string* chemin = nullptr);

// Makes `chemin` and the folders above it that are missing; true when it exists then.
bool cree_repertoires(const std::string& chemin);
