#pragma once

#include <QKeyCombination>
#include <span>

#include "framework/DialogTemplate.h"
#include "framework/Types.h"

// The shell's tables: the main menu, the accelerators, the toolbar, the status-bar prompts, the
// dialog templates and the strings the shell shows.

// The main menu in display order: a popup opens a level, kEnd closes it.
enum class MenuKind { kItem, kSeparator, kPopup, kEnd };
struct MenuEntry {
  MenuKind kind;
  const char* text;  // "\t" separates the item's text from its shortcut label
  UINT id;
};
std::span<const MenuEntry> MainMenu();

// The main window's keyboard shortcuts.
struct Accelerator {
  QKeyCombination key;
  UINT id;
};
std::span<const Accelerator> Accelerators();

// The toolbar: command ids in order, ID_SEPARATOR for a gap.
std::span<const UINT> ToolbarButtons();

// The status-bar prompt of a command, the part shown in the message pane; null when it has none.
const char* CommandPrompt(UINT id);
// The tooltip of a toolbar button, or null: only the buttons of the FST network and the
// optimum have one, "Resolver Steiner FST" or "Resolver Steiner óptimo" and their prompt.
const char* ToolbarTooltip(UINT id);

std::span<const DialogTemplate> DialogTemplates();

constexpr int kMaxRecentFiles = 4;

inline constexpr const char* kAppName = "quelvo";
inline constexpr const char* kUntitled = "Sin título";
inline constexpr const char* kIdleMessage = "Preparado";
inline constexpr const char* kRecentPlaceholder = "Archivo reciente";
inline constexpr const char* kSettingsOrganization = "Local AppWizard-Generated Applications";
inline constexpr const char* kRecentFileSection = "Recent File List";
// Filter of the Open and Save As dialogs of the document file commands.
inline constexpr const char* kAllFilesFilter = "Todos los archivos (*.*)";
// What "&Guardar", "Guardar c&omo..." and "&Abrir..." (with the recent files and the command
// line) say when the file fails them.
inline constexpr const char* kMsgSaveOpen = "No se pudo abrir el fichero para guardar";
inline constexpr const char* kMsgSaveWrite = "No se pudo escribir el fichero guardado";
inline constexpr const char* kMsgOpenFailed = "No se pudo abrir el fichero";
// What the progress of "&Abrir..." says while the table is read.
inline constexpr const char* kOpeningTitle = "Abriendo puntos...";
// Lock indicator texts: caps, num, scroll.
inline constexpr const char* kIndicatorCaps = "MAY";
inline constexpr const char* kIndicatorNum = "NUM";
inline constexpr const char* kIndicatorScroll = "DESP";
