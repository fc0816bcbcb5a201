// SPDX-License-Identifier: GPL-2.0-or-later
// Threads by id on top of pthreads. A spawned thread exists suspended until resume_thread (or a
// wait_for_thread) lets it run; its exit value is kept until someone waits for it.

#include <OS.h>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace {

enum class ThreadState
{
	kSuspended,
	kRunning,
	kExited,
	kForeign
};

struct ThreadRecord
{
	thread_id id = 0;
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	thread_func function = nullptr;
	void* data = nullptr;
	ThreadState state = ThreadState::kSuspended;
	status_t exitValue = B_OK;
};

// Exited threads nobody waited for keep their record (and exit value) for a while; beyond this
// many the oldest are forgotten, so loopers that end on their own do not pile up records.
constexpr size_t kMaxUnwaitedExits = 4096;

std::string os_name(const char* name)
{
	std::string result(name != nullptr ? name : "");
	if (result.size() >= B_OS_NAME_LENGTH)
		result.resize(B_OS_NAME_LENGTH - 1);
	return result;
}

class ThreadTable
{
public:
	std::shared_ptr<ThreadRecord> Find(thread_id id)
	{
		auto it = fThreads.find(id);
		return it == fThreads.end() ? nullptr : it->second;
	}

	thread_id Add(std::shared_ptr<ThreadRecord> record)
	{
		record->id = fNextId++;
		fThreads.emplace(record->id, record);
		return record->id;
	}

	void Forget(thread_id id)
	{
		fThreads.erase(id);
		fUnwaitedExits.erase(std::remove(fUnwaitedExits.begin(), fUnwaitedExits.end(), id),
		                     fUnwaitedExits.end());
	}

	void Exited(ThreadRecord& record, status_t exitValue)
	{
		record.state = ThreadState::kExited;
		record.exitValue = exitValue;
		fUnwaitedExits.push_back(record.id);
		while (fUnwaitedExits.size() > kMaxUnwaitedExits) {
			fThreads.erase(fUnwaitedExits.front());
			fUnwaitedExits.pop_front();
		}
		fChanged.notify_all();
	}

	thread_id FindByName(const std::string& name)
	{
		for (const auto& [id, record] : fThreads) {
			if (record->name == name && record->state != ThreadState::kExited)
				return id;
		}
		return B_NAME_NOT_FOUND;
	}

	status_t Start(const std::shared_ptr<ThreadRecord>& record);

	std::mutex fLock;
	std::condition_variable fChanged; // a thread ended; used with fLock

private:
	std::map<thread_id, std::shared_ptr<ThreadRecord>> fThreads; // guarded by fLock
	std::deque<thread_id> fUnwaitedExits;                        // guarded by fLock
	thread_id fNextId = 1;                                       // guarded by fLock
};

// Never destroyed: detached threads may still end after static destructors have run.
ThreadTable& table()
{
	static ThreadTable* sTable = new ThreadTable;
	return *sTable;
}

// Threads the platform did not spawn (main, library threads) get an id when they first ask for
// it, and lose it when they end.
struct ForeignThreadId
{
	thread_id id = 0;
	~ForeignThreadId()
	{
		if (id > 0) {
			std::lock_guard<std::mutex> guard(table().fLock);
			table().Forget(id);
		}
	}
};

thread_local thread_id tCurrentId = 0;
thread_local ForeignThreadId tForeignId;

void* thread_entry(void* argument)
{
	std::shared_ptr<ThreadRecord> record;
	{
		std::unique_ptr<std::shared_ptr<ThreadRecord>> handed(
		    static_cast<std::shared_ptr<ThreadRecord>*>(argument));
		record = std::move(*handed);
	}
	tCurrentId = record->id;
	// The kernel keeps 15 characters of a thread's name; enough to tell threads apart in a
	// debugger or top.
	pthread_setname_np(pthread_self(), record->name.substr(0, 15).c_str());

	status_t exitValue = record->function(record->data);

	std::lock_guard<std::mutex> guard(table().fLock);
	table().Exited(*record, exitValue);
	return nullptr;
}

status_t ThreadTable::Start(const std::shared_ptr<ThreadRecord>& record)
{
	pthread_attr_t attributes;
	if (pthread_attr_init(&attributes) != 0)
		return B_NO_MEMORY;
	pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
	auto* handed = new std::shared_ptr<ThreadRecord>(record);
	pthread_t thread;
	int error = pthread_create(&thread, &attributes, thread_entry, handed);
	pthread_attr_destroy(&attributes);
	if (error != 0) {
		delete handed;
		return error == EAGAIN ? B_NO_MORE_THREADS : status_from_errno(error);
	}
	record->state = ThreadState::kRunning;
	return B_OK;
}

} // namespace

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	if (function == nullptr)
		return B_BAD_VALUE;
	auto record = std::make_shared<ThreadRecord>();
	record->name = os_name(name);
	record->priority = priority;
	record->function = function;
	record->data = data;
	std::lock_guard<std::mutex> guard(table().fLock);
	return table().Add(std::move(record));
}

status_t resume_thread(thread_id thread)
{
	std::lock_guard<std::mutex> guard(table().fLock);
	auto record = table().Find(thread);
	if (record == nullptr || record->state == ThreadState::kExited)
		return B_BAD_THREAD_ID;
	if (record->state != ThreadState::kSuspended)
		return B_BAD_THREAD_STATE;
	return table().Start(record);
}

status_t wait_for_thread(thread_id thread, status_t* exitValue)
{
	if (thread == find_thread(nullptr))
		return B_NOT_ALLOWED;
	std::unique_lock<std::mutex> lock(table().fLock);
	auto record = table().Find(thread);
	if (record == nullptr || record->state == ThreadState::kForeign)
		return B_BAD_THREAD_ID;
	// As on the original platform, waiting for a thread that was never resumed starts it.
	if (record->state == ThreadState::kSuspended) {
		status_t status = table().Start(record);
		if (status != B_OK)
			return status;
	}
	table().fChanged.wait(lock, [&] { return record->state == ThreadState::kExited; });
	table().Forget(thread);
	if (exitValue != nullptr)
		*exitValue = record->exitValue;
	return B_OK;
}

status_t set_thread_priority(thread_id thread, int32 priority)
{
	if (priority < 1)
		return B_BAD_VALUE;
	thread_id self = find_thread(nullptr);
	std::lock_guard<std::mutex> guard(table().fLock);
	auto record = table().Find(thread == 0 ? self : thread);
	if (record == nullptr || record->state == ThreadState::kExited)
		return B_BAD_THREAD_ID;
	// Recorded only: Linux keeps every thread in normal scheduling, which needs no privileges.
	int32 previous = record->priority;
	record->priority = std::min<int32>(priority, B_REAL_TIME_PRIORITY);
	return previous;
}

thread_id find_thread(const char* name)
{
	if (name == nullptr) {
		if (tCurrentId == 0) {
			auto record = std::make_shared<ThreadRecord>();
			char systemName[16] = "";
			pthread_getname_np(pthread_self(), systemName, sizeof(systemName));
			record->name = systemName;
			record->state = ThreadState::kForeign;
			std::lock_guard<std::mutex> guard(table().fLock);
			tCurrentId = table().Add(std::move(record));
			tForeignId.id = tCurrentId;
		}
		return tCurrentId;
	}
	std::lock_guard<std::mutex> guard(table().fLock);
	return table().FindByName(os_name(name));
}

status_t get_thread_info(thread_id thread, thread_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(table().fLock);
	auto record = table().Find(thread);
	if (record == nullptr || record->state == ThreadState::kExited)
		return B_BAD_THREAD_ID;
	*info = thread_info{};
	info->thread = record->id;
	info->team = current_team();
	record->name.copy(info->name, sizeof(info->name) - 1);
	info->state = record->state == ThreadState::kSuspended ? B_THREAD_SUSPENDED : B_THREAD_RUNNING;
	info->priority = record->priority;
	return B_OK;
}
