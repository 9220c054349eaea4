// The open book files and the weights of the book's move choice. Opened at start-up; the test suites
// and the benchmark take the handles away while they search.
#pragma once

#include <cstdio>

namespace tolvak {

inline std::FILE* BookFile = nullptr;          // "book.bin", null when the book is off
inline std::FILE* StartBookFile = nullptr;     // "books.bin"
inline std::FILE* ComputerBookFile = nullptr;  // "bookc.bin"
inline std::FILE* ActiveStartBook = nullptr;   // the start book the probe consults

inline float BookFrequencyWeight = 1.0f;
inline float BookLearnWeight = 1.0f;
inline float BookEvalWeight = 0.1f;

}  // namespace tolvak
