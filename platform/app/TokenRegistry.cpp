// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/TokenRegistry.h"

#include "private/LooperLock.h"
#include "private/MessagePort.h"

namespace BPrivate {

CTokenRegistry& CTokenRegistry::Default()
{
	// Never destroyed: loopers ending on their own threads may unregister during exit.
	static CTokenRegistry* sRegistry = new CTokenRegistry;
	return *sRegistry;
}

int32 CTokenRegistry::AddHandler(BHandler* handler)
{
	std::lock_guard<std::mutex> guard(fMutex);
	int32 token = fNextToken++;
	fHandlers.emplace(token, HandlerEntry{handler, kNoToken});
	fHandlerTokens[handler] = token;
	return token;
}

void CTokenRegistry::RemoveHandler(int32 token)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fHandlers.find(token);
	if (it == fHandlers.end())
		return;
	fHandlerTokens.erase(it->second.handler);
	fHandlers.erase(it);
}

void CTokenRegistry::SetHandlerLooper(int32 token, int32 looperToken)
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fHandlers.find(token);
	if (it != fHandlers.end())
		it->second.looper = looperToken;
}

int32 CTokenRegistry::TokenOf(const BHandler* handler) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fHandlerTokens.find(handler);
	return it == fHandlerTokens.end() ? kNoToken : it->second;
}

int32 CTokenRegistry::LooperOf(int32 handlerToken) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fHandlers.find(handlerToken);
	return it == fHandlers.end() ? kNoToken : it->second.looper;
}

BHandler* CTokenRegistry::HandlerIn(int32 handlerToken, int32 looperToken) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fHandlers.find(handlerToken);
	if (it == fHandlers.end() || it->second.looper != looperToken)
		return nullptr;
	return it->second.handler;
}

bool CTokenRegistry::IsIn(const BHandler* handler, int32 looperToken) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto token = fHandlerTokens.find(handler);
	if (token == fHandlerTokens.end())
		return false;
	return fHandlers.at(token->second).looper == looperToken;
}

void CTokenRegistry::AddLooper(int32 token, BLooper* looper, std::shared_ptr<CMessagePort> port,
                               std::shared_ptr<CLooperLock> lock)
{
	std::lock_guard<std::mutex> guard(fMutex);
	fPorts[token] = PortEntry{std::move(port), std::move(lock), looper};
	fLooperTokens[looper] = token;
}

int32 CTokenRegistry::AddReplyPort(std::shared_ptr<CMessagePort> port)
{
	std::lock_guard<std::mutex> guard(fMutex);
	int32 token = fNextToken++;
	fPorts[token] = PortEntry{std::move(port), nullptr, nullptr};
	return token;
}

void CTokenRegistry::RemovePort(int32 token)
{
	// Released after the registry's lock: the last owner's queue deletes its messages, which
	// may answer senders through this registry.
	PortEntry removed;
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fPorts.find(token);
	if (it == fPorts.end())
		return;
	if (it->second.looper != nullptr)
		fLooperTokens.erase(it->second.looper);
	removed = std::move(it->second);
	fPorts.erase(it);
}

std::shared_ptr<CMessagePort> CTokenRegistry::Port(int32 token) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fPorts.find(token);
	return it == fPorts.end() ? nullptr : it->second.port;
}

BLooper* CTokenRegistry::LooperAt(int32 token) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fPorts.find(token);
	return it == fPorts.end() ? nullptr : it->second.looper;
}

std::shared_ptr<CLooperLock> CTokenRegistry::LockAt(int32 token) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto it = fPorts.find(token);
	return it == fPorts.end() ? nullptr : it->second.lock;
}

std::shared_ptr<CLooperLock> CTokenRegistry::LockOf(const BLooper* looper) const
{
	std::lock_guard<std::mutex> guard(fMutex);
	auto token = fLooperTokens.find(looper);
	if (token == fLooperTokens.end())
		return nullptr;
	return fPorts.at(token->second).lock;
}

} // namespace BPrivate
