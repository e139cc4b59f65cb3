/*
 * Holds the window's fixed user-interface data as constant tables: the menu, the shortcut keys,
 * the toolbar, the prompt texts and the layouts of five dialogs. The tables sit in an unnamed
 * namespace, and the functions at the end are the way to reach them, either as a span over a whole
 * table or as a lookup by command id. Command ids tie the tables together, so one command can have
 * a menu item, a key, a button and a prompt, each in its own table. Nothing here changes at run
 * time, so calls may come in any order.
 */
#include "app/UiTables.h"

#include <array>

#include "framework/CommandIds.h"
#include "framework/Dialog.h"
#include "model/Dialogs.h"

namespace {

using enum MenuKind;

// The menu tree is written flat: kPopup opens a menu, kEnd closes the one opened last, and
// whatever stands between them belongs to it. "Introducir puntos" is nested this way inside
// "Herramientas", so two kEnd entries close them, the inner one first. Each kPopup needs its own
// kEnd, or the entries that follow land in the wrong menu. The recent files have one entry here,
// with the first id of their range.
constexpr MenuEntry kMainMenu[] = {
    {kPopup, "&Archivo", 0},
    {kItem, "&Nuevo\tCtrl+N", ID_FILE_NEW},
    {kItem, "&Abrir...\tCtrl+A", ID_FILE_OPEN},
    {kItem, "&Guardar\tCtrl+G", ID_FILE_SAVE},
    {kItem, "Guardar c&omo...", ID_FILE_SAVE_AS},
    {kSeparator, nullptr, 0},
    {kItem, "&Imprimir...\tCtrl+I", ID_FILE_PRINT},
    {kItem, "&Presentación preliminar", ID_FILE_PRINT_PREVIEW},
    {kItem, "Con&figurar impresora...", ID_FILE_PRINT_SETUP},
    {kSeparator, nullptr, 0},
    {kItem, "Exportar puntos...", ID_EXPORT_POINTS},
    {kItem, "Importar puntos...", ID_IMPORT_POINTS},
    {kSeparator, nullptr, 0},
    {kItem, "Archivo reciente", ID_FILE_MRU_FILE1},
    {kSeparator, nullptr, 0},
    {kItem, "&Salir", ID_APP_EXIT},
    {kEnd, nullptr, 0},
    {kPopup, "&Editar", 0},
    {kItem, "&Deshacer\tCtrl+Z", ID_EDIT_UNDO},
    {kSeparator, nullptr, 0},
    {kItem, "Cor&tar\tCtrl+X", ID_EDIT_CUT},
    {kItem, "&Copiar\tCtrl+C", ID_EDIT_COPY},
    {kItem, "&Pegar\tCtrl+V", ID_EDIT_PASTE},
    {kEnd, nullptr, 0},
    {kPopup, "Herramientas", 0},
    {kItem, "Generar puntos...", ID_GENERATE_POINTS},
    {kItem, "Borrar puntos", ID_CLEAR_POINTS},
    {kPopup, "Introducir puntos", 0},
    {kItem, "Raton", ID_MOUSE_INPUT},
    {kItem, "Teclado", ID_KEYBOARD_INPUT},
    {kEnd, nullptr, 0},
    {kItem, "Mover puntos", ID_MOVE_POINTS},
    {kSeparator, nullptr, 0},
    {kItem, "Resolver MST", ID_SOLVE_MST},
    {kItem, "Resolver Steiner aleatorio...", ID_SOLVE_RANDOM_STEINER},
    {kItem, "Resolver Steiner A1...", ID_SOLVE_STEINER_A1},
    {kItem, "Resolver contorno", ID_SOLVE_CONTOUR},
    {kSeparator, nullptr, 0},
    {kItem, "Resolver Steiner FST", ID_SOLVE_STEINER_FST},
    {kItem, "Resolver Steiner óptimo...", ID_SOLVE_STEINER_OPTIMAL},
    {kEnd, nullptr, 0},
    {kPopup, "&Ver", 0},
    {kItem, "Puntos originales", ID_SHOW_POINTS},
    {kItem, "Puntos de Steiner", ID_SHOW_STEINER_POINTS},
    {kItem, "Red Minima(MST)", ID_SHOW_MST},
    {kItem, "Red Steiner", ID_SHOW_STEINER_NET},
    {kItem, "Contorno", ID_SHOW_CONTOUR},
    {kItem, "Numeracion", ID_SHOW_NUMBERS},
    {kItem, "Red FST", ID_SHOW_FST_NET},
    {kItem, "Red óptima", ID_SHOW_OPTIMAL_TREE},
    {kSeparator, nullptr, 0},
    {kItem, "Barra de &herramientas", ID_VIEW_TOOLBAR},
    {kItem, "Barra de &estado", ID_VIEW_STATUS_BAR},
    {kEnd, nullptr, 0},
    {kPopup, "Ay&uda", 0},
    {kItem, "&Acerca de quelvo...", ID_APP_ABOUT},
    {kEnd, nullptr, 0},
};

// The keys for open, save and print are Ctrl+O, Ctrl+S and Ctrl+P, although the menu labels
// show Ctrl+A, Ctrl+G and Ctrl+I; those three are bound to nothing.
const Accelerator kAccelerators[] = {
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},         {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},        {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
    {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},        {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},        {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO}, {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},   {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE}, {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
};

// Buttons from left to right, with ID_SEPARATOR between groups. Each command here is also in
// kMainMenu, so the toolbar offers nothing that the menu lacks.
constexpr UINT kToolbar[] = {
    ID_GENERATE_POINTS,
    ID_MOUSE_INPUT,
    ID_MOVE_POINTS,
    ID_SEPARATOR,
    ID_SOLVE_MST,
    ID_SOLVE_STEINER_A1,
    ID_SEPARATOR,
    ID_SHOW_MST,
    ID_SHOW_STEINER_NET,
    ID_SHOW_NUMBERS,
    ID_SEPARATOR,
    ID_SOLVE_STEINER_FST,
    ID_SOLVE_STEINER_OPTIMAL,
};

// One row of the prompt table, which CommandPrompt searches by id.
struct Prompt {
  UINT id;
  // Points to a string literal, so a caller may keep the pointer without owning or freeing it.
  const char* text;
};

// The program's own prompts (Spanish, Spain), then the framework's standard ones.
constexpr Prompt kPrompts[] = {
    {ID_GENERATE_POINTS, "Genera una red aleatoria con n puntos."},
    {ID_EXPORT_POINTS, "Exporta la tabla actual de puntos."},
    {ID_SOLVE_MST, "Encuentra el arbol de minimo tendido"},
    {ID_IMPORT_POINTS, "Importa tabla de puntos."},
    {ID_SOLVE_RANDOM_STEINER, "Busca soluciones aleatorias por fuerza bruta"},
    {ID_SHOW_POINTS, "Dibuja puntos originales"},
    {ID_SHOW_STEINER_POINTS, "Ver puntos de Steiner"},
    {ID_SHOW_MST, "Muestra la red minima"},
    {ID_SHOW_STEINER_NET, "Muestra Red de Steiner"},
    {ID_SOLVE_CONTOUR, "Encuentra el contorno del conjunto"},
    {ID_SHOW_CONTOUR, "Muestra el contorno"},
    {ID_SOLVE_STEINER_A1, "Algoritmo 1"},
    {ID_CLEAR_POINTS, "Borra todos los puntos."},
    {ID_MOUSE_INPUT, "Introduce puntos con el raton"},
    {ID_KEYBOARD_INPUT, "Introduce puntos a traves del teclado"},
    {ID_SHOW_NUMBERS, "Numera los nodos"},
    {ID_MOVE_POINTS, "Mueve los puntos con el raton"},
    {ID_SOLVE_STEINER_FST, "Calcula la red de Steiner por concatenación de árboles completos"},
    {ID_SOLVE_STEINER_OPTIMAL, "Calcula la red de Steiner mínima exacta"},
    {ID_SHOW_FST_NET, "Muestra la red FST"},
    {ID_SHOW_OPTIMAL_TREE, "Muestra la red óptima"},

    {ID_FILE_NEW, "Crea un documento nuevo"},
    {ID_FILE_OPEN, "Abre un documento existente"},
    {ID_FILE_SAVE, "Guarda el documento activo"},
    {ID_FILE_SAVE_AS, "Guarda el documento activo con un nombre nuevo"},
    {ID_FILE_PRINT, "Imprime el documento activo"},
    {ID_FILE_PRINT_PREVIEW, "Muestra páginas completas"},
    {ID_FILE_PRINT_SETUP, "Cambia la impresora y las opciones de impresión"},
    {ID_APP_EXIT, "Sale de la aplicación"},
    {ID_EDIT_UNDO, "Deshace la última acción"},
    {ID_EDIT_CUT, "Corta la selección y la coloca en el Portapapeles"},
    {ID_EDIT_COPY, "Copia la selección y la coloca en el Portapapeles"},
    {ID_EDIT_PASTE, "Inserta el contenido del Portapapeles"},
    {ID_VIEW_TOOLBAR, "Muestra u oculta la barra de herramientas"},
    {ID_VIEW_STATUS_BAR, "Muestra u oculta la barra de estado"},
    {ID_APP_ABOUT, "Muestra información del programa, número de versión y copyright"},
};
// One text serves the whole range of recent-file ids, which therefore has no rows in kPrompts.
constexpr const char* kRecentFilePrompt = "Abre este documento";

using enum DlgItemKind;

// The application registers its icon with the dialog host under IDR_MAINFRAME, so the About box's
// icon item must carry that same id.
constexpr UINT IDR_ICON = IDR_MAINFRAME;

// The four numbers after the text are left, top, width and height: the button at 178 with width 50
// ends at 228, inside the box's width of 235. Items with id -1 share that value, so the id cannot
// single one of them out.
constexpr DlgItemTemplate kAboutItems[] = {
    {kIcon, -1, "", 11, 17, 20, 20, false, IDR_ICON},
    {kStatic, -1, "quelvo Versión 1.0", 40, 10, 119, 8, true},
    {kStatic, -1, "Redes de Steiner en el plano", 40, 25, 119, 8},
    {kDefPushButton, IDOK, "Aceptar", 178, 7, 50, 14},
};

// The buttons come first in the array although they stand at the bottom. A label and its field are
// paired by position alone: a label 8 high starts 3 below the top of its field, which is 14 high,
// so both share a centre line (22 against 19, 45 against 42, 68 against 65).
constexpr DlgItemTemplate kGeneratePointsItems[] = {
    {kDefPushButton, IDOK, "OK", 23, 92, 50, 14}, {kPushButton, IDCANCEL, "Cancel", 83, 92, 50, 14},
    {kEdit, IDC_POINT_COUNT, "", 77, 19, 40, 14}, {kStatic, -1, "Numero de puntos", 7, 22, 59, 8},
    {kEdit, IDC_FIELD_WIDTH, "", 77, 42, 40, 14}, {kEdit, IDC_FIELD_HEIGHT, "", 77, 65, 40, 14},
    {kStatic, -1, "Ancho", 42, 45, 22, 8},        {kStatic, -1, "Alto", 47, 68, 13, 8},
};

// IDC_ITERATIONS is also used in kSteinerA1Items; an id has to be unique only within its own
// dialog.
constexpr DlgItemTemplate kRandomSteinerItems[] = {
    {kDefPushButton, IDOK, "OK", 18, 74, 50, 14},
    {kPushButton, IDCANCEL, "Cancel", 79, 74, 50, 14},
    {kEdit, IDC_ITERATIONS, "", 94, 21, 40, 14},
    {kStatic, -1, "Numero de iteraciones", 14, 24, 72, 8},
    {kStatic, -1, "Puntos de Steiner", 23, 46, 57, 8},
    {kEdit, IDC_CANDIDATES, "", 94, 41, 40, 14},
};

// The field for "k aproximacion" comes before its label in the array, so match them by their tops,
// 39 and 42, and not by their order.
constexpr DlgItemTemplate kSteinerA1Items[] = {
    {kDefPushButton, IDOK, "OK", 17, 66, 50, 14},
    {kPushButton, IDCANCEL, "Cancel", 81, 66, 50, 14},
    {kStatic, -1, "Iteraciones maximo", 7, 20, 61, 8},
    {kEdit, IDC_ITERATIONS, "", 77, 17, 40, 14},
    {kEdit, IDC_APPROX_FACTOR, "", 77, 39, 40, 14},
    {kStatic, -1, "k aproximacion", 19, 42, 48, 8},
};

// The limit is entered in seconds, as the label says; the unit appears nowhere else in this table.
constexpr DlgItemTemplate kSteinerOptimalItems[] = {
    {kDefPushButton, IDOK, "OK", 17, 44, 50, 14},
    {kPushButton, IDCANCEL, "Cancel", 81, 44, 50, 14},
    {kStatic, -1, "Tiempo máximo (s)", 7, 20, 61, 8},
    {kEdit, IDC_TIME_LIMIT, "", 77, 17, 40, 14},
};

constexpr const char* kDialogFont = "MS Sans Serif";

// Each row gives the dialog's id, title, width, height, font, font size and items. This is where
// an item array gets its dialog id, so a new array needs a row here to be reachable through
// DialogTemplates. The size has to enclose the items: in the optimum dialog the buttons end at 44
// + 14 = 58, within its height of 65.
const DialogTemplate kDialogTemplates[] = {
    {IDD_ABOUTBOX, "Acerca de quelvo", 235, 55, kDialogFont, 8, kAboutItems},
    {IDD_GENERATE_POINTS, "Genera puntos...", 156, 113, kDialogFont, 8, kGeneratePointsItems},
    {IDD_RANDOM_STEINER, "Steiner fuerza bruta", 148, 95, kDialogFont, 8, kRandomSteinerItems},
    {IDD_STEINER_A1, "Resolver Steiner A1", 147, 87, kDialogFont, 8, kSteinerA1Items},
    {IDD_STEINER_OPTIMAL, "Steiner óptimo", 147, 65, kDialogFont, 8, kSteinerOptimalItems},
};

}  // namespace

// The span refers to the static table itself, so it stays valid for the whole run and nothing is
// copied.
std::span<const MenuEntry> MainMenu() {
  return kMainMenu;
}

std::span<const Accelerator> Accelerators() {
  return kAccelerators;
}

std::span<const UINT> ToolbarButtons() {
  return kToolbar;
}

// Returns null for a command without a prompt, such as ID_NEXT_PANE, which has a key but no row in
// kPrompts, so callers must check the result.
const char* CommandPrompt(UINT id) {
  // Both ends of the range count. The test is needed because the scan below would find no row for
  // these ids.
  if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST) return kRecentFilePrompt;
  // A linear scan in which the first match wins, so a second row with the same id would never be
  // reached.
  for (const Prompt& p : kPrompts) {
    if (p.id == id) return p.text;
  }
  return nullptr;
}

std::span<const DialogTemplate> DialogTemplates() {
  return kDialogTemplates;
}

// Two toolbar buttons have a longer tooltip, made of the menu label, a colon and the text from
// kPrompts with a small first letter. The words are written out again here, so a change to either
// source has to be repeated by hand.
const char* ToolbarTooltip(UINT id) {
  switch (id) {
    case ID_SOLVE_STEINER_FST:
      return "Resolver Steiner FST: calcula la red de Steiner por concatenación de árboles "
             "completos";
    case ID_SOLVE_STEINER_OPTIMAL:
      return "Resolver Steiner óptimo: calcula la red de Steiner mínima exacta";
    // Other ids, including those of the remaining toolbar buttons, give null, which tells the
    // caller that there is no special text.
    default:
      return nullptr;
  }
}
