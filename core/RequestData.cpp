/*
 * Zeroes the record's seven text buffers when it is made and cleanses them when it is destroyed;
 * Store copies a text into one buffer, bounded by its size.
 */
#include "core/RequestData.h"

#include "platform/Files.h"

#include <cstring>
#include <openssl/crypto.h>
#include <string>

CRequestData::CRequestData()
{
    for (char* buffer : {m_szCsrPath, m_szCnfPath, m_szKeyFile, m_szKeyPassword, m_szAcsCertFile,
                         m_szAcsKeyFile, m_szAcsKeyPassword})
        std::memset(buffer, 0, kBufferSize);
}

CRequestData::~CRequestData()
{
    // OPENSSL_cleanse cannot be optimised away like a plain memset before the free.
    for (char* buffer : {m_szCsrPath, m_szCnfPath, m_szKeyFile, m_szKeyPassword, m_szAcsCertFile,
                         m_szAcsKeyFile, m_szAcsKeyPassword})
        OPENSSL_cleanse(buffer, kBufferSize);
}

void CRequestData::Store(char (&buffer)[kBufferSize], const char* text)
{
    if (text == nullptr)
        return;
    // For a 2000-character text, 1023 bytes are copied and the rest of the buffer is zeroed, so no
    // earlier content survives and the text stays terminated.
    const std::size_t length = strnlen(text, kBufferSize - 1);
    std::memmove(buffer, text, length);
    std::memset(buffer + length, 0, kBufferSize - length);
}
