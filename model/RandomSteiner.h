#pragma once

// Candidates are scattered as draw x field size x this scale: the 32-bit float nearest 1/32767
// (bit pattern 0x38000100), so a draw of 32767 lands on the far edge once rounded.
constexpr float kCandidateScale = 32769.0f / 1073741824.0f;

inline constexpr const char* kMsgTooManyNodesForRandomSteiner =
    "Demasiados nodos para la búsqueda aleatoria: los puntos más los puntos de Steiner no pueden "
    "pasar de 32768.";
