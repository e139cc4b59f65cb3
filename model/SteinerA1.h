#pragma once

// The largest point set A1 takes: its node indices run up to 3n - 2, which must fit 16 bits.
constexpr int kMaxA1Points = 10923;

constexpr float kStartStep = 1.0f;
constexpr float kMinStep = 0.01f;
constexpr float kStartLength = 1e10f;  // "previous length" before the first iteration
constexpr float kNoPair = 1e10f;       // value of a pair that does not gain

inline constexpr const char* kMsgNoMst = "Primero genera la MST hombre";
inline constexpr const char* kCaptionNoMst = "Necio";
inline constexpr const char* kMsgTooManyPointsForA1 =
    "Demasiados puntos para Steiner A1: el máximo es 10923.";
