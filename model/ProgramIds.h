#pragma once

#include "framework/Types.h"

// The program's own ids: its commands, dialogs, dialog controls and the main window's menu and
// icon. They live beside the document because the document, the view, the shell and the batch front
// end all dispatch or build on them; the framework keeps only its standard ids.

// Commands.
constexpr UINT ID_GENERATE_POINTS = 32771;
constexpr UINT ID_EXPORT_POINTS = 32772;
constexpr UINT ID_SOLVE_MST = 32773;
constexpr UINT ID_IMPORT_POINTS = 32774;
constexpr UINT ID_SOLVE_RANDOM_STEINER = 32775;
constexpr UINT ID_SHOW_POINTS = 32776;
constexpr UINT ID_SHOW_STEINER_POINTS = 32777;
constexpr UINT ID_SHOW_MST = 32778;
constexpr UINT ID_SHOW_STEINER_NET = 32779;
constexpr UINT ID_SOLVE_CONTOUR = 32780;
constexpr UINT ID_SHOW_CONTOUR = 32781;
constexpr UINT ID_SOLVE_STEINER_A1 = 32782;
constexpr UINT ID_CLEAR_POINTS = 32783;
constexpr UINT ID_MOUSE_INPUT = 32784;
constexpr UINT ID_KEYBOARD_INPUT = 32785;
constexpr UINT ID_SHOW_NUMBERS = 32786;
constexpr UINT ID_MOVE_POINTS = 32787;
constexpr UINT ID_SOLVE_STEINER_FST = 32788;
constexpr UINT ID_SOLVE_STEINER_OPTIMAL = 32789;
constexpr UINT ID_SHOW_FST_NET = 32790;
constexpr UINT ID_SHOW_OPTIMAL_TREE = 32791;

// Dialog templates.
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_GENERATE_POINTS = 130;
constexpr UINT IDD_RANDOM_STEINER = 131;
constexpr UINT IDD_STEINER_A1 = 132;
constexpr UINT IDD_STEINER_OPTIMAL = 133;

// Controls of the parameter dialogs.
constexpr int IDC_POINT_COUNT = 1000;
constexpr int IDC_FIELD_WIDTH = 1001;
constexpr int IDC_FIELD_HEIGHT = 1002;
constexpr int IDC_ITERATIONS = 1003;
constexpr int IDC_CANDIDATES = 1004;
constexpr int IDC_APPROX_FACTOR = 1006;
constexpr int IDC_TIME_LIMIT = 1007;

// The main window's menu, accelerators and icon share one id.
constexpr UINT IDR_MAINFRAME = 128;
