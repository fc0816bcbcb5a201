#pragma once

#include <Looper.h>
#include <Message.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>

// The player's "FrontEnd" interface: answers a registration ('KvAm') with a messenger to this
// looper in "Msgr", and an information request ('KvAi') with the song information record in
// "Info". The application with the player's signature receives the registrations and hands
// them to AnswerRegistration.
class CFrontEndService : public BLooper
{
public:
	static constexpr uint32 kRegisterCode = 'KvAm';
	static constexpr uint32 kInfoCode = 'KvAi';
	static constexpr size_t kRecordSize = 116;
	static constexpr size_t kTitleOffset = 12;

	// Shapes the answer to a request. `answer` arrives as the service would send it and may be
	// changed freely; returning false sends no answer at all.
	typedef std::function<bool(const BMessage& request, BMessage& answer)> AnswerHook;

	explicit CFrontEndService(int32 capacity = 100);

	void MessageReceived(BMessage* message) override;

	void AnswerRegistration(BMessage* request);

	// The title goes at byte 12, cut to 103 bytes and NUL-terminated; the rest is zero.
	void SetTitle(const char* title);
	// Any record, kRecordSize raw bytes, sent as it stands.
	void SetRecord(const void* record);
	void SetAnswerHook(AnswerHook hook);
	// A pause before each answer, as a player that answers slowly would make.
	void SetAnswerDelay(bigtime_t delay);

	// Requests received so far, by code.
	int32 CountRequests(uint32 what) const;
	// Waits until at least `count` requests of that code have come; false on the time-out.
	bool WaitForRequests(uint32 what, int32 count, bigtime_t timeout) const;

private:
	void CountRequest(uint32 what);
	void Answer(BMessage* request, BMessage& answer);

	mutable std::mutex fLock;
	mutable std::condition_variable fRequestCame; // used with fLock
	std::map<uint32, int32> fRequests;            // guarded by fLock
	uint8 fRecord[kRecordSize];                   // guarded by fLock
	AnswerHook fHook;                             // guarded by fLock
	bigtime_t fDelay;                             // guarded by fLock
};
