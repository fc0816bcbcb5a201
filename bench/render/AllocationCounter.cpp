// SPDX-License-Identifier: GPL-2.0-or-later

#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* pointer, size_t size);

namespace {

// Plain zero-initialised thread-local storage: malloc may be called before anything else runs.
thread_local uint64_t tAllocations = 0;

void count()
{
	tAllocations++;
}

} // namespace

uint64_t allocations_on_this_thread()
{
	return tAllocations;
}

extern "C" void* malloc(size_t size)
{
	count();
	return __libc_malloc(size);
}

extern "C" void* calloc(size_t count_, size_t size)
{
	count();
	return __libc_calloc(count_, size);
}

extern "C" void* realloc(void* pointer, size_t size)
{
	count();
	return __libc_realloc(pointer, size);
}

// operator new goes through malloc in libstdc++, but a library may be bound to its own copy;
// replacing it here counts it either way, once.
void* operator new(size_t size)
{
	count();
	if (void* pointer = __libc_malloc(size != 0 ? size : 1))
		return pointer;
	throw std::bad_alloc();
}

void* operator new[](size_t size)
{
	return operator new(size);
}

void operator delete(void* pointer) noexcept
{
	std::free(pointer);
}

void operator delete[](void* pointer) noexcept
{
	std::free(pointer);
}

void operator delete(void* pointer, size_t) noexcept
{
	std::free(pointer);
}

void operator delete[](void* pointer, size_t) noexcept
{
	std::free(pointer);
}
