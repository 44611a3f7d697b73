#!/usr/bin/python3
"""The web console in a real browser: headless Chromium driven by Selenium.

Starts pixora-server (a fresh database, a developer account, a scaled clock),
signs in, opens a map, lets pixora-bots play on it and waits for the canvas to
show cells change, then creates and deactivates a map and opens a player's
page. Screenshots go to PIXORA_SCREENSHOT_DIR (default: a temporary folder,
printed). Exits 77 (skipped) when Chromium, its driver or Selenium is missing.

    console_browser_test.py BUILD_BIN_DIR SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77


def skip(why):
    print("SKIPPED: " + why)
    sys.exit(SKIP)


try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.common.exceptions import StaleElementReferenceException
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    skip("python3-selenium is not installed (Debian: python3-selenium)")

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"
DRIVER = shutil.which("chromedriver") or "/usr/bin/chromedriver"


def wait_for(what, predicate, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        try:
            value = predicate()
        except StaleElementReferenceException:
            # The map list is drawn again every few seconds.
            value = None
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    bin_dir, source = sys.argv[1], sys.argv[2]
    if not os.path.exists(CHROMIUM) or not os.path.exists(DRIVER):
        skip("Chromium or its driver is not installed (Debian: chromium, chromium-driver)")
    server_bin = os.path.join(bin_dir, "pixora-server")
    bots_bin = os.path.join(bin_dir, "pixora-bots")
    config = os.path.join(source, "config", "server.toml")
    work = tempfile.mkdtemp(prefix="pixora-console-test-")
    shots = os.environ.get("PIXORA_SCREENSHOT_DIR") or os.path.join(work, "screens")
    os.makedirs(shots, exist_ok=True)
    db = os.path.join(work, "server.db")
    server = None
    browser = None
    try:
        subprocess.run([server_bin, "user", "add", "devon", "-", "devon@example.com", "--dev", "--db", db,
                        "--config", config], input=b"password1\n", check=True, capture_output=True)
        now = str(int(time.time()))
        server = subprocess.Popen([server_bin, "--config", config, "--port", "0", "--db", db,
                                   "--time-scale", "30", "--time-origin", now],
                                  stdout=subprocess.PIPE, stderr=open(os.path.join(work, "server.log"), "wb"))
        line = server.stdout.readline().decode()
        assert line.startswith("listening on "), line
        url = line.split()[-1]

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1280,1400", "--user-data-dir=" + os.path.join(work, "chromium")):
            options.add_argument(flag)
        try:
            browser = webdriver.Chrome(service=Service(DRIVER), options=options)
        except Exception as e:  # noqa: BLE001 - any start failure means no browser here
            skip("Chromium does not start here: " + str(e).splitlines()[0])
        js = browser.execute_script

        # Sign in.
        browser.get(url + "console/")
        wait_for("the sign-in form", lambda: browser.find_element(By.ID, "credential").is_displayed())
        browser.find_element(By.ID, "credential").send_keys("devon")
        browser.find_element(By.ID, "password").send_keys("password1")
        browser.find_element(By.ID, "sign-in").click()
        wait_for("the map list", lambda: len(browser.find_elements(By.CSS_SELECTOR, "#maps-table tbody tr")) >= 4)
        browser.save_screenshot(os.path.join(shots, "1-maps.png"))

        # Open the first map and follow it while bots play.
        browser.find_element(By.CSS_SELECTOR, "tr[data-map-id='1'] a.open-map").click()
        wait_for("the live stream", lambda: browser.find_element(By.ID, "live-state").text == "live")
        before = js("return Array.from(window.pixoraConsole.map.cells)")
        browser.save_screenshot(os.path.join(shots, "2-map-before.png"))
        bots = subprocess.Popen([bots_bin, "--server", url, "--bots", "4", "--seconds", "12", "--time-scale", "30",
                                 "--ramp-seconds", "1", "--seed", "7", "--config-dir", os.path.join(source, "config")],
                                stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "bots.log"), "wb"))
        try:
            mining = wait_for("a cell in mining", lambda: js(
                "const s = window.pixoraConsole; if (!s.map) return null;"
                "for (const i of s.map.mining) return i; return null;"), 20)
            print("cell %d shows in mining" % mining)
            browser.save_screenshot(os.path.join(shots, "3-map-mining.png"))
            dug = wait_for("a soil cell dug out", lambda: js(
                "const s = window.pixoraConsole, before = arguments[0]; if (!s.map) return null;"
                "for (let i = 0; i < s.map.cells.length; i++)"
                "  if (before[i] !== 0 && s.map.cells[i] === 0 && !s.map.mining.has(i)) return i + 1;"
                "return null;", before), 30) - 1
            print("cell %d shows dug out" % dug)
            browser.find_element(By.ID, "zoom-in").click()
            browser.find_element(By.ID, "zoom-in").click()
            browser.save_screenshot(os.path.join(shots, "4-map-after-zoomed.png"))
        finally:
            bots.wait(timeout=60)

        # Create a map, then deactivate it.
        browser.get(url + "console/#maps")
        wait_for("the map list", lambda: len(browser.find_elements(By.CSS_SELECTOR, "#maps-table tbody tr")) >= 4)
        browser.find_element(By.ID, "create-name").send_keys("Browser Field")
        for field, value in (("create-x", "30"), ("create-y", "40")):
            element = browser.find_element(By.ID, field)
            element.clear()
            element.send_keys(value)
        browser.find_element(By.ID, "create").click()

        def row_of(name):
            for row in browser.find_elements(By.CSS_SELECTOR, "#maps-table tbody tr"):
                cells = row.find_elements(By.TAG_NAME, "td")
                if len(cells) > 3 and cells[1].text == name:
                    return row
            return None

        created = wait_for("the new map in the list", lambda: row_of("Browser Field") and (
            row_of("Browser Field").find_elements(By.TAG_NAME, "td")[2].text,
            row_of("Browser Field").get_attribute("data-map-id")))
        assert created[0] == "30 x 40", created
        created = created[1]
        browser.save_screenshot(os.path.join(shots, "5-map-created.png"))
        wait_for("the deactivation", lambda: row_of("Browser Field").find_element(
            By.CSS_SELECTOR, "button.deactivate").click() or True)
        WebDriverWait(browser, 10).until(lambda b: b.switch_to.alert).accept()

        def state_of_created():
            r = row_of("Browser Field")
            return r is not None and r.get_attribute("data-map-id") == created and \
                r.find_elements(By.TAG_NAME, "td")[3].text == "inactive"

        wait_for("the new map inactive", state_of_created)
        browser.save_screenshot(os.path.join(shots, "6-map-deactivated.png"))

        # A player's page.
        browser.get(url + "console/#player/1")
        wait_for("the player's record", lambda: "devon" in browser.find_element(By.ID, "player-record").text)
        browser.save_screenshot(os.path.join(shots, "7-player.png"))
        print("screenshots in " + shots)
        return 0
    except AssertionError:
        if browser is not None:
            browser.save_screenshot(os.path.join(shots, "failure.png"))
            for element in ("message", "live-state"):
                print(element + ": " + browser.find_element(By.ID, element).text)
            for entry in browser.get_log("browser"):
                print("browser: " + str(entry))
        raise
    finally:
        if browser is not None:
            browser.quit()
        if server is not None:
            server.terminate()
            server.wait(timeout=40)
        if not os.environ.get("PIXORA_SCREENSHOT_DIR"):
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
