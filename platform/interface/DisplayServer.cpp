// SPDX-License-Identifier: GPL-2.0-or-later

#include "private/DisplayServer.h"

#include "private/SdlDisplay.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace glowbar_interface {

// #pragma mark - CSyncPoint

int64 CSyncPoint::NextTicket()
{
	std::lock_guard<std::mutex> lock(fLock);
	return ++fIssued;
}

void CSyncPoint::Handled(int64 ticket)
{
	std::lock_guard<std::mutex> lock(fLock);
	fHandled = std::max(fHandled, ticket);
	fChanged.notify_all();
}

void CSyncPoint::Close()
{
	std::lock_guard<std::mutex> lock(fLock);
	fClosed = true;
	fChanged.notify_all();
}

bool CSyncPoint::Wait(int64 ticket, int64 timeoutMicroseconds)
{
	std::unique_lock<std::mutex> lock(fLock);
	fChanged.wait_for(lock, std::chrono::microseconds(timeoutMicroseconds),
	                  [&] { return fHandled >= ticket || fClosed; });
	return fHandled >= ticket;
}

// #pragma mark - CDisplayServer

CDisplayServer& CDisplayServer::Default()
{
	// Lives until the process ends, after every window: windows unregister in their
	// destructors, which may run in static destruction.
	static CDisplayServer* server = new CDisplayServer;
	return *server;
}

CDisplayServer::CDisplayServer() : fMode(current_display_mode())
{
	if (fMode == display_mode::sdl) {
		fDisplay = std::make_unique<CSdlDisplay>(*this);
		if (!fDisplay->IsRunning()) {
			fDisplay.reset();
			fMode = display_mode::none;
		}
	}
}

CDisplayServer::~CDisplayServer() = default;

void CDisplayServer::Wake()
{
	if (fDisplay != NULL)
		fDisplay->Wake();
}

int32 CDisplayServer::AddWindow(const CWindowInfo& info)
{
	int32 id;
	{
		std::lock_guard<std::mutex> lock(fLock);
		id = fNextId++;
		Record& record = fWindows[id];
		record.info = info;
		record.info.id = id;
	}
	Wake();
	return id;
}

void CDisplayServer::RemoveWindow(int32 id)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		fWindows.erase(id);
	}
	Wake();
}

void CDisplayServer::ChangeWindow(int32 id, const std::function<void(CWindowInfo&)>& change,
                                  bool wake)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end())
			return;
		change(found->second.info);
	}
	if (wake)
		Wake();
}

void CDisplayServer::SetTitle(int32 id, const std::string& title)
{
	ChangeWindow(id, [&](CWindowInfo& info) { info.title = title; });
}

void CDisplayServer::RequestFrame(int32 id, BRect frame)
{
	ChangeWindow(id, [&](CWindowInfo& info) {
		info.frame = frame;
		info.frameRequest++;
	});
}

void CDisplayServer::NoteFrame(int32 id, BRect frame)
{
	ChangeWindow(
	    id, [&](CWindowInfo& info) { info.frame = frame; }, false);
}

void CDisplayServer::SetSizeLimits(int32 id, float minWidth, float maxWidth, float minHeight,
                                   float maxHeight)
{
	ChangeWindow(id, [&](CWindowInfo& info) {
		info.minWidth = minWidth;
		info.maxWidth = maxWidth;
		info.minHeight = minHeight;
		info.maxHeight = maxHeight;
	});
}

void CDisplayServer::SetVisible(int32 id, bool visible)
{
	ChangeWindow(id, [&](CWindowInfo& info) { info.visible = visible; });
}

void CDisplayServer::SetLookAndFlags(int32 id, window_look look, uint32 flags, bool popup)
{
	ChangeWindow(id, [&](CWindowInfo& info) {
		info.look = look;
		info.flags = flags;
		info.popup = popup;
	});
}

void CDisplayServer::Publish(int32 id, const uint8* data, int32 width, int32 height, int32 stride,
                             int32 changedX, int32 changedY, int32 changedWidth,
                             int32 changedHeight)
{
	{
		std::lock_guard<std::mutex> lock(fLock);
		auto found = fWindows.find(id);
		if (found == fWindows.end())
			return;
		CWindowImage& image = found->second.image;
		if (image.width != width || image.height != height) {
			image.width = width;
			image.height = height;
			image.pixels.assign((size_t)width * height, 0);
			changedX = changedY = 0;
			changedWidth = width;
			changedHeight = height;
		}
		int32 right = std::min(changedX + changedWidth, width);
		int32 bottom = std::min(changedY + changedHeight, height);
		changedX = std::max(changedX, 0);
		changedY = std::max(changedY, 0);
		for (int32 y = changedY; y < bottom; y++) {
			memcpy(&image.pixels[(size_t)y * width + changedX],
			       data + (size_t)y * stride + changedX * 4, (size_t)(right - changedX) * 4);
		}
		image.version++;
	}
	Wake();
}

std::vector<CWindowInfo> CDisplayServer::Windows() const
{
	std::lock_guard<std::mutex> lock(fLock);
	std::vector<CWindowInfo> windows;
	for (const auto& [id, record] : fWindows)
		windows.push_back(record.info);
	return windows;
}

bool CDisplayServer::FindWindow(const BMessenger& window, CWindowInfo* info) const
{
	std::lock_guard<std::mutex> lock(fLock);
	for (const auto& [id, record] : fWindows) {
		if (record.info.window == window) {
			*info = record.info;
			return true;
		}
	}
	return false;
}

bool CDisplayServer::CopyImage(int32 id, CWindowImage* image) const
{
	return CopyImageIfNewer(id, 0, image);
}

bool CDisplayServer::CopyImageIfNewer(int32 id, uint64 version, CWindowImage* image) const
{
	std::lock_guard<std::mutex> lock(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end() || found->second.image.version <= version)
		return false;
	*image = found->second.image;
	return true;
}

BRect CDisplayServer::ScreenFrame()
{
	if (fDisplay != NULL) {
		BRect frame;
		if (fDisplay->ScreenFrame(&frame))
			return frame;
	}
	return BRect(0, 0, 1023, 767);
}

} // namespace glowbar_interface
