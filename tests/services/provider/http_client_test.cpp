// TLS stays verified: a provider presenting a certificate that no trusted
// authority signed (made here, at test time) is refused before any request.

#include <memory>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "services/provider/llm.hpp"
#include "support/local_server.hpp"

namespace orvanta::provider {
namespace {

// Lets unique_ptr free the OpenSSL key with its own free function.
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
// Same as above, for the certificate.
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};

// A self-signed certificate for 127.0.0.1, valid for a day.
std::pair<std::unique_ptr<X509, CertDeleter>, std::unique_ptr<EVP_PKEY, KeyDeleter>> self_signed()
{
    // Makes a P-256 EC key, which is used both as the certificate's key and as its signer.
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    std::unique_ptr<X509, CertDeleter> cert(X509_new());
    if (!key || !cert) throw std::runtime_error("cannot make a test certificate");
    // X.509 version numbers count from zero, so 2 makes a v3 certificate, which is needed to carry
    // the subjectAltName extension.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // The start date is set 60 seconds in the past, so the certificate is already valid when the
    // handshake runs.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key.get());
    auto* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<unsigned char const*>("127.0.0.1"), -1, -1,
                               0);
    // The issuer equals the subject, which makes the certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is both issuer and subject in the extension context.
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    // The IP subjectAltName lets the address match, so the refusal can only come from the
    // untrusted signer. If the extension cannot be made, the certificate is signed without it.
    if (auto* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
        X509_add_ext(cert.get(), san, -1);
        X509_EXTENSION_free(san);
    }
    if (!X509_sign(cert.get(), key.get(), EVP_sha256())) throw std::runtime_error("cannot sign a test certificate");
    return {std::move(cert), std::move(key)};
}

TEST(Tls, UntrustedCertificateFailsVerification)
{
    auto [cert, key] = self_signed();
    // The server presents the certificate and key over TLS.
    test::BasicLocalServer<httplib::SSLServer> server(cert.get(), key.get());
    server.answer(200, R"({"choices":[{"message":{"content":"hello"}}]})");

    ChatConfig config{.protocol = "openai",
                      .endpoint = server.base("https"),
                      .api_key = "sk-test",
                      .model = "m",
                      .temperature = std::nullopt,
                      .max_tokens = std::nullopt};
    auto reply = llm::chat_completion(config, "hi", std::nullopt);
    // The assertion message reads the reply only when there is one, that is, when the call wrongly
    // succeeded.
    ASSERT_FALSE(reply) << *reply;
    auto message = reply.error().display();
    EXPECT_TRUE(message.starts_with("请求失败: ")) << message;
    // The error comes from the TLS layer, and the server never saw a request.
    EXPECT_NE(message.find("certificate"), std::string::npos) << message;
    EXPECT_TRUE(server.requests().empty());

    // The models probe goes through the same verification and fails with the same prefix.
    auto probe = llm::probe_models(config);
    ASSERT_FALSE(probe);
    EXPECT_TRUE(probe.error().display().starts_with("请求失败: ")) << probe.error().display();
}

}  // namespace
}  // namespace orvanta::provider
