#pragma once

// Test fixtures for the real file system: a fresh folder removed with everything in it, and an
// environment variable set for one scope.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class CTemporaryFolder
{
public:
	CTemporaryFolder()
	{
		std::string pattern =
		    (std::filesystem::temp_directory_path() / "glowbar-test-XXXXXX").string();
		if (mkdtemp(pattern.data()) != nullptr)
			fPath = pattern;
	}
	~CTemporaryFolder()
	{
		std::error_code ignored;
		if (!fPath.empty())
			std::filesystem::remove_all(fPath, ignored);
	}
	CTemporaryFolder(const CTemporaryFolder&) = delete;
	CTemporaryFolder& operator=(const CTemporaryFolder&) = delete;

	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& leaf) const { return fPath + "/" + leaf; }

private:
	std::string fPath;
};

class CScopedEnvironment
{
public:
	// value NULL: the variable is unset for the scope.
	CScopedEnvironment(const char* name, const char* value) : fName(name)
	{
		if (const char* old = getenv(name))
			fOldValue = old;
		if (value != nullptr)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	CScopedEnvironment(const char* name, const std::string& value)
	    : CScopedEnvironment(name, value.c_str())
	{
	}
	~CScopedEnvironment()
	{
		if (fOldValue)
			setenv(fName.c_str(), fOldValue->c_str(), 1);
		else
			unsetenv(fName.c_str());
	}
	CScopedEnvironment(const CScopedEnvironment&) = delete;
	CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

private:
	std::string fName;
	std::optional<std::string> fOldValue;
};
