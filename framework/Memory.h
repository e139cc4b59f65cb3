#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace fw {

// Bytes the machine can still give this process: the memory the kernel reports available,
// lowered to what the process's memory control group still allows; the physical memory when
// the kernel's figure cannot be read.
std::uint64_t AvailableMemory();

// Called before a solve allocates its big tables. When `bytes` do not fit in the available
// memory with room to spare, it throws std::bad_alloc, as the allocation itself would, so the
// solve ends through its own out-of-memory cleanup instead of the system killing the program;
// ReportOutOfMemory then says how much was needed and how much there was.
void ReserveMemory(std::uint64_t bytes);

// Tests: pretend the machine has this much available (nothing: ask the system again).
void SetAvailableMemoryForTesting(std::optional<std::uint64_t> bytes);

// The message of a refused reservation, sizes in megabytes.
std::string MsgNotEnoughMemory(std::uint64_t needed, std::uint64_t available);

// What ReportOutOfMemory shows: the sizes of the reservation just refused, or `general` when
// the memory ran out otherwise. Forgets the refusal.
std::string TakeOutOfMemoryMessage(const char* general);

}  // namespace fw
