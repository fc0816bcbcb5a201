#pragma once

// Test fixtures for what reaches a serial LCD: temporary XDG folders, and a pseudo-terminal
// published in the ports folder whose master side is read by a thread of its own.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A fresh folder under the system's temporary folder, removed with everything in it.
class CTempFolder
{
public:
	CTempFolder();
	~CTempFolder();
	CTempFolder(const CTempFolder&) = delete;
	CTempFolder& operator=(const CTempFolder&) = delete;

	const std::string& Path() const { return fPath; }

private:
	std::string fPath;
};

// Points XDG_CONFIG_HOME and XDG_RUNTIME_DIR at temporary folders for the object's lifetime.
class CTempXdg
{
public:
	CTempXdg();
	~CTempXdg();

	std::string ConfigHome() const { return fConfig.Path(); }
	std::string RuntimeDir() const { return fRuntime.Path(); }
	std::string SettingsFile() const;

private:
	CTempFolder fConfig;
	CTempFolder fRuntime;
	std::string fOldConfig, fOldRuntime;
	bool fHadConfig, fHadRuntime;
};

struct received_bytes
{
	std::vector<uint8_t> bytes;
	std::vector<std::chrono::steady_clock::time_point> times; // arrival of each byte
};

// A pseudo-terminal: the slave side is published as $XDG_RUNTIME_DIR/glowbar/ports/NAME, the
// master side is read continuously and every byte kept with its arrival time.
class CTestPort
{
public:
	explicit CTestPort(const std::string& name = "serial1");
	~CTestPort();
	CTestPort(const CTestPort&) = delete;
	CTestPort& operator=(const CTestPort&) = delete;

	const std::string& SlavePath() const { return fSlavePath; }
	int SlaveFd() const { return fSlave; } // held open, so the line never hangs up

	received_bytes Received() const;
	std::vector<uint8_t> Bytes() const { return Received().bytes; }
	void Forget(); // drops everything received so far

	// Polls until `done` holds for what was received, or the deadline passes.
	bool WaitFor(const std::function<bool(const std::vector<uint8_t>&)>& done,
	             std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
	bool WaitForCount(size_t count,
	                  std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;

private:
	void ReadLoop();

	int fMaster = -1;
	int fSlave = -1;
	std::string fSlavePath;
	std::string fLinkPath;
	mutable std::mutex fMutex;
	mutable std::condition_variable fArrived;
	received_bytes fReceived; // guarded by fMutex
	bool fStop = false;       // guarded by fMutex
	std::thread fReader;
};

// Where `needle` first occurs in `haystack` at or after `from`, or -1.
long find_bytes(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle,
                size_t from = 0);
