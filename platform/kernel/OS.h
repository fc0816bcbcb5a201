// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// Kernel services: threads, semaphores, time, and the images loaded into this process.

#include <SupportDefs.h>

enum
{
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120,
};

typedef int32 (*thread_func)(void*);

// Threads are created suspended; resume_thread starts them. wait_for_thread starts a thread
// that was never resumed, then waits for its end; the exit value stays until it is waited for.
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* exitValue);
status_t set_thread_priority(thread_id thread, int32 priority); // the previous priority
thread_id find_thread(const char* name);                        // NULL: the calling thread

typedef enum
{
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,
	B_THREAD_SUSPENDED,
	B_THREAD_WAITING
} thread_state;

typedef struct
{
	thread_id thread;
	team_id team;
	char name[B_OS_NAME_LENGTH];
	thread_state state;
	int32 priority; // as last set; Linux keeps normal scheduling
} thread_info;

status_t get_thread_info(thread_id thread, thread_info* info);

enum
{
	B_SYSTEM_TIMEBASE = 0
};

status_t snooze(bigtime_t microseconds);                                 // restarts after signals
status_t snooze_until(bigtime_t time, int timeBase = B_SYSTEM_TIMEBASE); // a system_time() deadline
bigtime_t system_time();                                                 // monotonic microseconds

// Semaphores by id. Acquiring a deleted or unknown id fails with B_BAD_SEM_ID; a thread
// blocked on a semaphore that is deleted wakes with B_BAD_SEM_ID.
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);

enum
{
	B_CAN_INTERRUPT = 0x1,     // accepted; waits are not interrupted by signals here
	B_DO_NOT_RESCHEDULE = 0x2, // accepted for release_sem_etc; no effect
	B_TIMEOUT = 0x8,           // the same as B_RELATIVE_TIMEOUT
	B_RELATIVE_TIMEOUT = 0x8,  // timeout: microseconds from now; 0 polls (B_WOULD_BLOCK)
	B_ABSOLUTE_TIMEOUT = 0x10, // timeout: a system_time() deadline (B_TIMED_OUT once past)
};

// Images: the executable and every shared object loaded into the team.
typedef enum
{
	B_APP_IMAGE = 1,
	B_LIBRARY_IMAGE,
	B_ADD_ON_IMAGE,
	B_SYSTEM_IMAGE
} image_type;

#ifndef B_PATH_NAME_LENGTH
#define B_PATH_NAME_LENGTH 1024
#endif

typedef struct
{
	image_id id;
	image_type type;
	char name[B_PATH_NAME_LENGTH]; // the image file's path
	void* text;
	void* data;
	int32 text_size;
	int32 data_size;
} image_info;

status_t get_next_image_info(team_id team, int32* cookie, image_info* info);
team_id current_team();
