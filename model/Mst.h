/*
 * Refusal text shared by the MST and FST network solves.
 */
#pragma once

/* The limit is spelled out here, not derived from kMaxNodes. */
inline constexpr const char* kMsgTooManyPointsForMst =
    "Demasiados puntos para la red mínima: el máximo es 32768.";
