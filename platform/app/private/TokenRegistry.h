// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// The process's registry of handlers and message queues by token. Messengers, replies and
// Lock() go through it, so they never follow a pointer to an object that has gone: a token
// that is no longer registered simply fails. Tokens are never reused.

#include <SupportDefs.h>

#include <memory>
#include <mutex>
#include <unordered_map>

class BHandler;
class BLooper;

namespace BPrivate {

class CLooperLock;
class CMessagePort;

constexpr int32 kNoToken = -1;
constexpr int32 kPreferredHandler = -2; // a messenger aimed at a looper's preferred handler

class CTokenRegistry
{
public:
	static CTokenRegistry& Default();

	int32 AddHandler(BHandler* handler);
	void RemoveHandler(int32 token);
	void SetHandlerLooper(int32 token, int32 looperToken);
	// The token of a registered handler, kNoToken for anything else (even a dangling pointer).
	int32 TokenOf(const BHandler* handler) const;
	int32 LooperOf(int32 handlerToken) const;
	// The handler with that token if it belongs to the looper, else NULL.
	BHandler* HandlerIn(int32 handlerToken, int32 looperToken) const;
	bool IsIn(const BHandler* handler, int32 looperToken) const;

	// A looper's queue and lock share its handler token; a reply queue gets a token of its own.
	void AddLooper(int32 token, BLooper* looper, std::shared_ptr<CMessagePort> port,
	               std::shared_ptr<CLooperLock> lock);
	int32 AddReplyPort(std::shared_ptr<CMessagePort> port);
	void RemovePort(int32 token);
	std::shared_ptr<CMessagePort> Port(int32 token) const;
	BLooper* LooperAt(int32 token) const;
	std::shared_ptr<CLooperLock> LockAt(int32 token) const;
	// By address only: safe for a looper that may already be gone.
	std::shared_ptr<CLooperLock> LockOf(const BLooper* looper) const;

private:
	struct HandlerEntry
	{
		BHandler* handler;
		int32 looper;
	};
	struct PortEntry
	{
		std::shared_ptr<CMessagePort> port;
		std::shared_ptr<CLooperLock> lock; // NULL for a reply queue
		BLooper* looper = nullptr;         // NULL for a reply queue
	};

	mutable std::mutex fMutex;
	int32 fNextToken = 1;                                      // guarded by fMutex
	std::unordered_map<int32, HandlerEntry> fHandlers;         // guarded by fMutex
	std::unordered_map<const BHandler*, int32> fHandlerTokens; // guarded by fMutex
	std::unordered_map<int32, PortEntry> fPorts;               // guarded by fMutex
	std::unordered_map<const BLooper*, int32> fLooperTokens;   // guarded by fMutex
};

} // namespace BPrivate
